#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QObject;
class QSettings;

namespace corvalo {

// The per-user store of text values, addressed by section and key under the application title
// "Corvalo": an INI file (~/.config/Corvalo/Corvalo.conf by default) with one group per section.
//
// Values are plain texts: whatever text is written reads back character for character.
// A store that cannot be read reads as empty (every reader gets its default); one that cannot
// be written keeps the values in memory, where every store on the same file reads them, and
// tries again at the next flush. Nothing here throws, blocks for long or shows anything.
//
// Writes reach the file at the next turn of the event loop, at sync() or when the store is
// destroyed. Call sync() before ending the process by other means than returning from main.
//
// All use is on the user-interface thread.
class SettingsStore {
public:
    // The user's own file.
    SettingsStore();
    // Any INI file; its folder is created on the first write.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // ~/.config/Corvalo/Corvalo.conf, honouring XDG_CONFIG_HOME.
    static QString userFilePath();
    QString filePath() const { return m_filePath; }

    // The stored text, or `defaultText` when the key was never written (or holds no text).
    // Sections and keys are plain names: empty ones and ones holding '/' or '\' are not
    // stored, they read as the default and writing them does nothing.
    QString ReadSetting(const QString& section, const QString& key,
                        const QString& defaultText) const;
    // Creates or replaces the value.
    void WriteSetting(const QString& section, const QString& key, const QString& text);

    // Typed access through the key table. A stored text that does not read as the key's form,
    // or lies outside its range, reads as the key's default; nothing is rewritten by reading.
    // For the keys without a default (never read by the program) readText gives an empty
    // text and readPlacement 0.
    QString readText(const SettingKey& key) const;
    int readFlag(const SettingKey& key) const;
    std::uint32_t readColour(const SettingKey& key) const; // ColorValue 0x00BBGGRR
    int readPeriod(const SettingKey& key) const;
    float readPlacement(const SettingKey& key) const;

    void write(const SettingKey& key, const QString& text);
    void writeFlag(const SettingKey& key, bool ticked);
    void writeColour(const SettingKey& key, std::uint32_t colour);
    void writePeriod(const SettingKey& key, int milliseconds);
    // A NaN or infinity is no placement: the stored value is kept.
    void writePlacement(const SettingKey& key, float twips);

    // Writes every value not yet on disk to the file now. True when nothing is left unwritten.
    bool sync();

private:
    std::optional<QString> storedText(const QString& qualifiedKey) const;
    QString validText(const SettingKey& key) const;
    void scheduleFlush();
    bool flush();

    QString m_filePath;
    std::unique_ptr<QObject> m_guard; // outlives m_settings, which it filters
    std::unique_ptr<QSettings> m_settings;
    bool m_flushScheduled = false;
};

} // namespace corvalo
