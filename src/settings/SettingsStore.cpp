#include "settings/SettingsStore.h"

#include "settings/ValueForms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

#include <sys/stat.h>

#include <map>

namespace corvalo {
namespace {

// How long a flush waits for another process that holds the lock file.
constexpr int kLockWaitMs = 100;

// What every store on one file shares, as Qt shares the parsed file between QSettings.
struct FileState {
    // Written but not yet known to be on disk, by "Section/Key".
    QHash<QString, QString> unwritten;
    // The file holds lines Qt could not read; Qt's next write would drop them.
    bool unparsable = false;
    // Placements as last read. The main window compares its placement with the stored one on
    // every sampling tick; parsing the same texts a hundred times a second is wasted work.
    // Any write forgets them.
    std::map<const SettingKey*, float> placements;
};

// By absolute path. A std::map, because references into it must survive later insertions.
FileState& fileState(const QString& absolutePath) {
    static std::map<QString, FileState> states;
    return states[absolutePath];
}

bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// "Section/Key", as QSettings addresses a key in an INI group. A '/' would open a nested
// group and Qt writes a '\' as '/', so such names would not come back as written.
std::optional<QString> qualifiedKey(const QString& section, const QString& key) {
    if (!isPlainName(section) || !isPlainName(key))
        return std::nullopt;
    return section + u'/' + key;
}

QString qualifiedKey(const SettingKey& key) {
    return QString::fromLatin1(key.section) + u'/' + QString::fromLatin1(key.key);
}

// The text of a stored value. Values written here are always strings (Qt escapes the ones
// that would look special); the other kinds come from a file edited by hand.
std::optional<QString> textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList: // an unquoted "1, 2"
        return value.toStringList().join(u',');
    case QMetaType::QByteArray: // "@ByteArray(...)"
        return QString::fromLatin1(value.toByteArray());
    default: // "@Invalid()", "@Rect(...)", "@Variant(...)": no text at all
        return std::nullopt;
    }
}

// QSettings flushes on its own from the event loop, through a lock file; a lock it cannot take
// (a folder in its place, a stale lock in a folder it may not write) makes it wait for ever.
// So Qt's own flush is held back and every write goes through SettingsStore::flush().
class QtFlushBlocker : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::UpdateRequest;
    }
};

// False only when the lock file exists and cannot be taken. A lock that cannot even be
// created (missing folder, no permission) is no obstacle: Qt then writes without it and the
// write itself reports the real failure.
bool lockIsFree(const QString& filePath) {
    QLockFile lock(filePath + QStringLiteral(".lock"));
    if (lock.tryLock(kLockWaitMs)) {
        lock.unlock();
        return true;
    }
    return lock.error() != QLockFile::LockFailedError;
}

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {true, info.st_dev, info.st_ino};
}

// Qt rewrites a file it could read only in part with just the keys it understood; the rest
// (a mistyped line, a comment, stray bytes) would be gone. A copy beside it keeps it all.
void keepCopyOfUnparsable(const QString& filePath) {
    const QString copy = filePath + QStringLiteral(".bak");
    QFile::remove(copy);
    QFile::copy(filePath, copy);
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(userFilePath()) {}

SettingsStore::SettingsStore(const QString& filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()),
      m_guard(std::make_unique<QtFlushBlocker>()),
      m_settings(std::make_unique<QSettings>(m_filePath, QSettings::IniFormat)) {
    m_settings->installEventFilter(m_guard.get());
    // Qt parses a group on first use; parse them all now so that an unreadable line is known
    // before anything is written.
    m_settings->allKeys();
    if (m_settings->status() == QSettings::FormatError)
        fileState(m_filePath).unparsable = true;
}

SettingsStore::~SettingsStore() {
    flush();
}

QString SettingsStore::userFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvalo/Corvalo.conf");
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const QString& defaultText) const {
    const auto qualified = qualifiedKey(section, key);
    if (!qualified)
        return defaultText;
    return storedText(*qualified).value_or(defaultText);
}

void SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text) {
    const auto qualified = qualifiedKey(section, key);
    if (!qualified)
        return;
    FileState& state = fileState(m_filePath);
    state.unwritten.insert(*qualified, text);
    state.placements.clear();
    scheduleFlush();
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
    auto& placements = fileState(m_filePath).placements;
    if (const auto known = placements.find(&key); known != placements.end())
        return known->second;
    const float value = placementFromText(validText(key)).value_or(0.0f);
    placements.emplace(&key, value);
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
    return flush();
}

std::optional<QString> SettingsStore::storedText(const QString& qualifiedKey) const {
    const FileState& state = fileState(m_filePath);
    const auto pending = state.unwritten.constFind(qualifiedKey);
    if (pending != state.unwritten.cend())
        return *pending;
    return textOf(m_settings->value(qualifiedKey));
}

// The stored text when it reads as the key's form, else the key's default.
QString SettingsStore::validText(const SettingKey& key) const {
    const auto stored = storedText(qualifiedKey(key));
    if (stored && isValidText(key.form, *stored))
        return *stored;
    return key.defaultText ? QString::fromLatin1(key.defaultText) : QString();
}

void SettingsStore::scheduleFlush() {
    if (m_flushScheduled || !QCoreApplication::instance())
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, m_guard.get(), [this] {
        m_flushScheduled = false;
        flush();
    });
}

bool SettingsStore::flush() {
    FileState& state = fileState(m_filePath);
    if (state.unwritten.isEmpty())
        return true;
    if (!lockIsFree(m_filePath))
        return false;
    if (state.unparsable)
        keepCopyOfUnparsable(m_filePath);
    for (auto it = state.unwritten.cbegin(); it != state.unwritten.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    const FileIdentity before = identityOf(m_filePath);
    m_settings->sync();
    // Qt writes a new file and renames it over the old one, so a written file is a new file.
    // Its status() cannot tell: it keeps the first error it ever met.
    const FileIdentity after = identityOf(m_filePath);
    if (!after.exists || after == before)
        return false;
    state.unwritten.clear();
    state.unparsable = false;
    return true;
}

} // namespace corvalo
