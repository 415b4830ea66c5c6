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
constexpr int kFlushDelayMs = 1000;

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
    : filePath_(QFileInfo(filePath).absoluteFilePath()) {
    for (const QString& name : ini::removeLeftoverTemporaries(filePath_))
        qCInfo(lcSettings) << "removed" << name << "left by an interrupted write";
    ini::FileRead read = ini::readFile(filePath_);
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
    if (!isPlainName(section) || !isPlainName(key))
        return defaultText;
    return storedText(section, key).value_or(defaultText);
}

void SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& text) {
    if (!isPlainName(section) || !isPlainName(key))
        return;
    forgetPlacement(section, key);
    const auto known = std::find_if(unwritten_.begin(), unwritten_.end(), [&](const Change& c) {
        return c.section == section && c.key == key;
    });
    if (known != unwritten_.end())
        known->text = text;
    else
        unwritten_.push_back({section, key, text});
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
    return flush();
}

std::optional<QString> SettingsStore::storedText(QStringView section, QStringView key) const {
    for (const Change& change : unwritten_)
        if (change.section == section && change.key == key)
            return change.text;
    return document_.value(section, key);
}

// The stored text when it reads as the key's form, else the key's default.
QString SettingsStore::validText(const SettingKey& key) const {
    const auto stored = storedText(QString::fromLatin1(key.section), QString::fromLatin1(key.key));
    if (stored && isValidText(key.form, *stored))
        return *stored;
    return key.defaultText ? QString::fromLatin1(key.defaultText) : QString();
}

void SettingsStore::forgetPlacement(QStringView section, QStringView key) {
    std::erase_if(placements_,
                  [&](const auto& known) { return names(*known.first, section, key); });
}

void SettingsStore::scheduleFlush() {
    if (!QCoreApplication::instance())
        return;
    if (!flushTimer_) {
        flushTimer_ = std::make_unique<QTimer>();
        flushTimer_->setSingleShot(true);
        flushTimer_->setInterval(kFlushDelayMs);
        QObject::connect(flushTimer_.get(), &QTimer::timeout, flushTimer_.get(),
                         [this] { flush(); });
    }
    // Not restarted by later writes: a steady stream of them must still reach the file.
    if (!flushTimer_->isActive())
        flushTimer_->start();
}

bool SettingsStore::flush() {
    if (unwritten_.empty())
        return true;
    if (!readAgainIfChanged())
        return false;
    IniDocument next = document_;
    for (const Change& change : unwritten_)
        next.setValue(change.section, change.key, change.text);
    const ini::FileWrite written = ini::writeFile(filePath_, next.bytes());
    if (!written.ok) {
        qCInfo(lcSettings).noquote() << "cannot write" << filePath_ << "(" + written.error + ");"
                                     << unwritten_.size() << "values kept in memory";
        return false;
    }
    qCDebug(lcSettings).noquote() << "wrote" << unwritten_.size() << "values to" << filePath_;
    document_ = std::move(next);
    stamp_ = written.stamp;
    unwritten_.clear();
    if (flushTimer_)
        flushTimer_->stop();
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
    ini::FileRead read = ini::readFile(filePath_);
    if (!read.ok) {
        qCInfo(lcSettings).noquote()
            << "cannot read" << filePath_ << "(" + read.error + ");" << unwritten_.size()
            << "values kept in memory rather than written over it";
        return false;
    }
    document_ = IniDocument(std::move(read.bytes));
    stamp_ = read.stamp;
    placements_.clear();
    return true;
}

} // namespace corvalo
