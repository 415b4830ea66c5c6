#include "settings/SettingsStore.h"

#include "settings/OwnPath.h"
#include "settings/ValueForms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <iterator>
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

// Whether `section` and `name` address `key`.
bool isKey(const SettingKey& key, QStringView section, QStringView name) {
    return section == QLatin1String(key.section) && name == QLatin1String(key.key);
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(userFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath)
    : filePath_(QFileInfo(filePath).absoluteFilePath()) {
    if (!isOwnPath())
        return;
    for (const QString& name : ini::removeLeftoverTemporaries(ownPath_))
        qCInfo(lcSettings) << "removed" << name << "left by an interrupted write";
    ini::FileRead read = ini::readFile(ownPath_);
    if (!read.ok) {
        qCInfo(lcSettings).noquote()
            << "cannot read" << filePath_ << "(" + read.error + "); reading it as empty";
        return;
    }
    if (read.stamp.exists)
        qCDebug(lcSettings).noquote() << "read" << filePath_ << read.bytes.size() << "bytes";
    else
        qCDebug(lcSettings).noquote() << "no file at" << filePath_ << "yet";
    document_ = IniDocument(std::move(read.bytes));
    stamp_ = read.stamp;
    tooLarge_ = !read.whole;
    if (tooLarge_)
        qCInfo(lcSettings).noquote() << filePath_ << "is larger than" << ini::kMaxFileBytes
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
    if (const Unwritten* unwritten = unwrittenOf(section, key))
        return unwritten->change.text;
    std::optional<QString> stored = document_.value(section, key);
    QString given = stored.value_or(defaultText);
    return noteSeen(section, key, std::move(stored), std::move(given));
}

void SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text) {
    if (!isPlainName(section) || !isPlainName(key))
        return;
    forgetPlacement(section, key);
    std::optional<Seen> unchangedFrom;
    if (const auto seen = seen_.find({section, key});
        seen != seen_.end() && (text == seen->second.given || text == seen->second.stored))
        unchangedFrom = seen->second;
    const auto known = std::find_if(unwritten_.begin(), unwritten_.end(), [&](const Unwritten& u) {
        return u.change.section == section && u.change.key == key;
    });
    if (known != unwritten_.end())
        *known = {{section, key, text}, unchangedFrom};
    else
        unwritten_.push_back({{section, key, text}, unchangedFrom});
    if (!flushTimer_ || !flushTimer_->isActive())
        scheduleFlush(flushDelayMs(lastFileWrite_.isValid() ? lastFileWrite_.elapsed() : -1));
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
    if (const auto known = placements_.find(&key); known != placements_.end())
        return known->second;
    const float value = placementFromText(validText(key)).value_or(0.0f);
    placements_.emplace(&key, value);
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

const SettingsStore::Unwritten* SettingsStore::unwrittenOf(QStringView section,
                                                           QStringView key) const {
    for (const Unwritten& unwritten : unwritten_)
        if (unwritten.change.section == section && unwritten.change.key == key)
            return &unwritten;
    return nullptr;
}

const QString& SettingsStore::noteSeen(QStringView section, QStringView key,
                                       std::optional<QString> stored, QString given) const {
    Seen& seen = seen_[{section.toString(), key.toString()}];
    seen = {std::move(stored), std::move(given)};
    return seen.given;
}

// The stored text when it reads as the key's form, else the key's default.
QString SettingsStore::validText(const SettingKey& key) const {
    const QString section = QString::fromLatin1(key.section);
    const QString name = QString::fromLatin1(key.key);
    const QString defaultText = key.defaultText ? QString::fromLatin1(key.defaultText) : QString();
    const auto valid = [&](const std::optional<QString>& text) {
        return text && isValidText(key.form, *text) ? *text : defaultText;
    };
    if (const Unwritten* unwritten = unwrittenOf(section, name))
        return valid(unwritten->change.text);
    std::optional<QString> stored = document_.value(section, name);
    QString given = valid(stored);
    return noteSeen(section, name, std::move(stored), std::move(given));
}

// The writes not yet on disk that stand against the file as it is now: a write of what was
// seen gives way to another writer's change since.
std::vector<SettingsStore::Change> SettingsStore::standingWrites() const {
    std::vector<Change> standing;
    for (const Unwritten& unwritten : unwritten_) {
        const Change& change = unwritten.change;
        if (!unwritten.unchangedFrom ||
            document_.value(change.section, change.key) == unwritten.unchangedFrom->stored)
            standing.push_back(change);
    }
    return standing;
}

void SettingsStore::forgetPlacement(QStringView section, QStringView key) {
    std::erase_if(placements_,
                  [&](const auto& known) { return isKey(*known.first, section, key); });
}

void SettingsStore::scheduleFlush(int delayMs) {
    if (!QCoreApplication::instance())
        return;
    if (!flushTimer_) {
        flushTimer_ = std::make_unique<QTimer>();
        flushTimer_->setSingleShot(true);
        // A coarse timer may come up to 5 % late, after the second that is promised.
        flushTimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(flushTimer_.get(), &QTimer::timeout, flushTimer_.get(),
                         [this] { flush(LockWait::Retry); });
    }
    flushTimer_->start(delayMs);
}

bool SettingsStore::flush(LockWait wait) {
    if (unwritten_.empty())
        return true;
    // Before the lock, which would be made in the folder that is not the user's.
    if (!isOwnPath()) {
        lastFileWrite_.start(); // tried, as below
        return false;
    }
    ini::FileLock lock(filePath_);
    if (!lockOrPutOff(lock, wait))
        return false;
    lockWait_.invalidate();
    if (flushTimer_)
        flushTimer_->stop();
    // Counted as a write even when it comes to nothing, so that a file that cannot be written
    // is not tried at every tick of a window being dragged.
    lastFileWrite_.start();
    if (!readAgainIfChanged() || !mayWrite())
        return false;
    const std::vector<Change> standing = standingWrites();
    // An entry that holds its text already is left as it was written, by hand or by anyone.
    std::vector<Change> changes;
    std::copy_if(standing.begin(), standing.end(), std::back_inserter(changes),
                 [&](const Change& c) { return document_.value(c.section, c.key) != c.text; });
    if (!changes.empty()) {
        IniDocument next = document_;
        next.setValues(changes);
        const ini::FileWrite written = ini::writeFile(ownPath_, next.bytes());
        if (!written.ok) {
            qCInfo(lcSettings).noquote()
                << "cannot write" << filePath_ << "(" + written.error + ");" << unwritten_.size()
                << "values kept in memory";
            return false;
        }
        qCDebug(lcSettings).noquote() << "wrote" << changes.size() << "values to" << filePath_;
        document_ = std::move(next);
        stamp_ = written.stamp;
    }
    for (const Change& change : standing)
        seen_[{change.section, change.key}] = {change.text, change.text};
    unwritten_.clear();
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
        if (!lockWait_.isValid())
            lockWait_.start();
        if (lockWait_.elapsed() < kLockPatienceMs) {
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
    const ini::FileStamp onDisk = ini::stampOf(filePath_);
    if (stamp_ && *stamp_ == onDisk)
        return true;
    if (stamp_)
        qCInfo(lcSettings).noquote()
            << filePath_ << "changed on disk since it was read; reading it again";
    ini::FileRead read = ini::readFile(ownPath_);
    if (!read.ok) {
        qCInfo(lcSettings).noquote()
            << "cannot read" << filePath_ << "(" + read.error + ");" << unwritten_.size()
            << "values kept in memory rather than written over it";
        return false;
    }
    document_ = IniDocument(std::move(read.bytes));
    stamp_ = read.stamp;
    tooLarge_ = !read.whole;
    placements_.clear();
    if (tooLarge_)
        qCInfo(lcSettings).noquote() << filePath_ << "is larger than" << ini::kMaxFileBytes
                                     << "bytes now: reading its first part, never writing it";
    return true;
}

// Whether the file, its folder and the folder above are the user's, reached through no other
// user's link; told once when they are not. Where they are, ownPath_ is where the file is.
bool SettingsStore::isOwnPath() {
    const ini::OwnPath own = ini::checkOwnPath(filePath_);
    if (own.refusal.isEmpty()) {
        ownPath_ = own.resolved;
        return true;
    }
    if (!refusalTold_)
        qWarning("%s: the settings file is not this user's own; it is neither read nor written, "
                 "and changed settings last for this session only",
                 qPrintable(own.refusal));
    refusalTold_ = true;
    return false;
}

// A file too large to be the program's is left as it is.
bool SettingsStore::mayWrite() {
    if (tooLarge_)
        qCDebug(lcSettings).noquote() << unwritten_.size() << "values kept in memory, not written"
                                      << "over the large" << filePath_;
    return !tooLarge_;
}

} // namespace corvalo
