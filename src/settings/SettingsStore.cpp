#include "settings/SettingsStore.h"

#include "settings/ValueForms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvalo {
namespace {

Q_LOGGING_CATEGORY(lcSettings, "corvalo.settings", QtWarningMsg)

// Long enough that a window dragged across the screen, whose placement changes at every
// sampling tick, costs one file write a second; short enough that little is lost to a crash.
constexpr int kFlushIntervalMs = 1000;
// While another process holds the lock: how often to look again, and for how long before
// writing without it. QSettings holds it for the few milliseconds its own write takes.
constexpr int kLockRetryMs = 20;
constexpr int kLockPatienceMs = 1000;
// At sync(), which must write now, the lock is waited for in one go.
constexpr int kLockBriefWaitMs = 100;

// A '/' would open a nested group for QSettings and it writes a '\' as '/', so such names
// would not come back as written; an empty one addresses nothing.
bool isPlainName(QStringView name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

bool names(const SettingKey& key, QStringView section, QStringView name) {
    return section == QLatin1String(key.section) && name == QLatin1String(key.key);
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(userFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()) {
    for (const QString& name : ini::removeLeftoverTemporaries(m_filePath))
        qCInfo(lcSettings) << "removed" << name << "left by an interrupted write";
    ini::FileRead read = ini::readFile(m_filePath);
    if (!read.ok) {
        qCInfo(lcSettings).noquote()
            << "cannot read" << m_filePath << "(" + read.error + "); reading it as empty";
        return;
    }
    if (read.stamp.exists)
        qCDebug(lcSettings).noquote() << "read" << m_filePath << read.bytes.size() << "bytes";
    else
        qCDebug(lcSettings).noquote() << "no file at" << m_filePath << "yet";
    m_document = IniDocument(std::move(read.bytes));
    m_stamp = read.stamp;
    m_tooLarge = !read.whole;
    if (m_tooLarge)
        qCInfo(lcSettings).noquote() << m_filePath << "is larger than" << ini::kMaxFileBytes
                                     << "bytes: reading its first part, never writing it";
}

SettingsStore::~SettingsStore() {
    flush(LockWait::Brief);
}

QString SettingsStore::userFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvalo/Corvalo.conf");
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const QString& defaultText) const {
    if (!isPlainName(section) || !isPlainName(key))
        return defaultText;
    return storedText(section, key).value_or(defaultText);
}

void SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text) {
    if (!isPlainName(section) || !isPlainName(key))
        return;
    forgetPlacement(section, key);
    const auto known = std::find_if(m_unwritten.begin(), m_unwritten.end(), [&](const Change& c) {
        return c.section == section && c.key == key;
    });
    if (known != m_unwritten.end())
        known->text = text;
    else
        m_unwritten.push_back({section, key, text});
    if (!m_flushTimer || !m_flushTimer->isActive())
        scheduleFlush(flushDelayMs(m_lastFileWrite.isValid() ? m_lastFileWrite.elapsed() : -1));
}

QString SettingsStore::readText(const SettingKey& key) const {
    return validText(key);
}

int SettingsStore::readFlag(const SettingKey& key) const {
    Q_ASSERT(key.form == ValueForm::Flag);
    return flagFromText(validText(key)).value_or(0);
}

std::uint32_t SettingsStore::readColour(const SettingKey& key) const {
    Q_ASSERT(key.form == ValueForm::Colour);
    return colourFromText(validText(key)).value_or(0);
}

int SettingsStore::readPeriod(const SettingKey& key) const {
    Q_ASSERT(key.form == ValueForm::Period);
    return periodFromText(validText(key)).value_or(kMinRefreshPeriod);
}

float SettingsStore::readPlacement(const SettingKey& key) const {
    Q_ASSERT(key.form == ValueForm::Placement);
    if (const auto known = m_placements.find(&key); known != m_placements.end())
        return known->second;
    const float value = placementFromText(validText(key)).value_or(0.0f);
    m_placements.emplace(&key, value);
    return value;
}

void SettingsStore::write(const SettingKey& key, const QString& text) {
    WriteSetting(QString::fromLatin1(key.section), QString::fromLatin1(key.key), text);
}

void SettingsStore::writeFlag(const SettingKey& key, bool ticked) {
    Q_ASSERT(key.form == ValueForm::Flag);
    write(key, flagToText(ticked));
}

void SettingsStore::writeColour(const SettingKey& key, std::uint32_t colour) {
    Q_ASSERT(key.form == ValueForm::Colour);
    write(key, colourToText(colour));
}

void SettingsStore::writePeriod(const SettingKey& key, int milliseconds) {
    Q_ASSERT(key.form == ValueForm::Period);
    write(key, periodToText(milliseconds));
}

void SettingsStore::writePlacement(const SettingKey& key, float twips) {
    Q_ASSERT(key.form == ValueForm::Placement);
    const QString text = placementToText(twips);
    if (!text.isEmpty())
        write(key, text);
}

bool SettingsStore::sync() {
    return flush(LockWait::Brief);
}

int SettingsStore::flushDelayMs(qint64 sinceLastFileWriteMs) {
    if (sinceLastFileWriteMs < 0 || sinceLastFileWriteMs >= kFlushIntervalMs)
        return 0;
    return kFlushIntervalMs - static_cast<int>(sinceLastFileWriteMs);
}

std::optional<QString> SettingsStore::storedText(QStringView section, QStringView key) const {
    for (const Change& change : m_unwritten)
        if (change.section == section && change.key == key)
            return change.text;
    return m_document.value(section, key);
}

// The stored text when it reads as the key's form, else the key's default.
QString SettingsStore::validText(const SettingKey& key) const {
    const auto stored = storedText(QString::fromLatin1(key.section), QString::fromLatin1(key.key));
    if (stored && isValidText(key.form, *stored))
        return *stored;
    return key.defaultText ? QString::fromLatin1(key.defaultText) : QString();
}

void SettingsStore::forgetPlacement(QStringView section, QStringView key) {
    std::erase_if(m_placements,
                  [&](const auto& known) { return names(*known.first, section, key); });
}

void SettingsStore::scheduleFlush(int delayMs) {
    if (!QCoreApplication::instance())
        return;
    if (!m_flushTimer) {
        m_flushTimer = std::make_unique<QTimer>();
        m_flushTimer->setSingleShot(true);
        // A coarse timer may come up to 5 % late, after the second that is promised.
        m_flushTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_flushTimer.get(), &QTimer::timeout, m_flushTimer.get(),
                         [this] { flush(LockWait::Retry); });
    }
    m_flushTimer->start(delayMs);
}

bool SettingsStore::flush(LockWait wait) {
    if (m_unwritten.empty())
        return true;
    ini::FileLock lock(m_filePath);
    if (!lockOrPutOff(lock, wait))
        return false;
    m_lockWait.invalidate();
    if (m_flushTimer)
        m_flushTimer->stop();
    // Counted as a write even when it comes to nothing, so that a file that cannot be written
    // is not tried at every tick of a window being dragged.
    m_lastFileWrite.start();
    if (!readAgainIfChanged() || !mayWrite())
        return false;
    IniDocument next = m_document;
    next.setValues(m_unwritten);
    const ini::FileWrite written = ini::writeFile(m_filePath, next.bytes());
    if (!written.ok) {
        qCInfo(lcSettings).noquote() << "cannot write" << m_filePath << "(" + written.error + ");"
                                     << m_unwritten.size() << "values kept in memory";
        return false;
    }
    qCDebug(lcSettings).noquote() << "wrote" << m_unwritten.size() << "values to" << m_filePath;
    m_document = std::move(next);
    m_stamp = written.stamp;
    m_unwritten.clear();
    return true;
}

// False when the write is put off for a while, as another process holds the lock; true when
// it is to go ahead, with the lock or, where none can be had, without it.
bool SettingsStore::lockOrPutOff(ini::FileLock& lock, LockWait wait) {
    const ini::FileLock::Outcome outcome =
        lock.tryLock(wait == LockWait::Brief ? kLockBriefWaitMs : 0);
    if (outcome == ini::FileLock::Outcome::Held)
        return true;
    if (outcome == ini::FileLock::Outcome::Busy && wait == LockWait::Retry) {
        if (!m_lockWait.isValid())
            m_lockWait.start();
        if (m_lockWait.elapsed() < kLockPatienceMs) {
            scheduleFlush(kLockRetryMs);
            return false;
        }
    }
    qCInfo(lcSettings).noquote() << lock.reason() + QStringLiteral("; writing without the lock");
    return true;
}

// Before a write: the file as it is now, when it is no longer the version this store read or
// wrote last. False when it cannot be read, and must then not be written over.
bool SettingsStore::readAgainIfChanged() {
    const ini::FileStamp onDisk = ini::stampOf(m_filePath);
    if (m_stamp && *m_stamp == onDisk)
        return true;
    if (m_stamp)
        qCInfo(lcSettings).noquote()
            << m_filePath << "changed on disk since it was read; reading it again";
    ini::FileRead read = ini::readFile(m_filePath);
    if (!read.ok) {
        qCInfo(lcSettings).noquote()
            << "cannot read" << m_filePath << "(" + read.error + ");" << m_unwritten.size()
            << "values kept in memory rather than written over it";
        return false;
    }
    m_document = IniDocument(std::move(read.bytes));
    m_stamp = read.stamp;
    m_tooLarge = !read.whole;
    m_placements.clear();
    if (m_tooLarge)
        qCInfo(lcSettings).noquote() << m_filePath << "is larger than" << ini::kMaxFileBytes
                                     << "bytes now: reading its first part, never writing it";
    return true;
}

// A file too large to be the program's is left as it is.
bool SettingsStore::mayWrite() {
    if (m_tooLarge)
        qCDebug(lcSettings).noquote() << m_unwritten.size() << "values kept in memory, not written"
                                      << "over the large" << m_filePath;
    return !m_tooLarge;
}

} // namespace corvalo
