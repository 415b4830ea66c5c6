#pragma once

#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/IniLock.h"
#include "settings/SettingsKeys.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

namespace corvalo {

// The per-user store of text values, addressed by section and key under the application title
// "Corvalo": an INI file (~/.config/Corvalo/Corvalo.conf by default) with one group per section,
// in the format QSettings reads and writes.
//
// Values are plain texts: whatever text is written reads back character for character. The
// file is read once, at construction; every line of it that is not one of the keys written
// stays as it was. A file that cannot be read reads as empty (every reader gets its default).
// A file larger than ini::kMaxFileBytes is not this store's: what its first part holds is read,
// and it is never written; values written stay in memory.
//
// Writes go to memory. They reach the file at sync(), when the store is destroyed, and by
// themselves (when a QCoreApplication runs the event loop) within a second of the first write
// not yet on disk, however many follow: at once after a quiet second, else a second after the
// last file write. So a burst of writes costs one file write, and a window dragged across the
// screen one a second. Call sync() before ending the process by other means than returning
// from main.
//
// A write takes the lock that QSettings takes on the same file (ini::FileLock), then reads
// the file again when it was changed behind the store's back (another copy of the program, a
// program using QSettings, a hand edit) and lays its own changes over it. Its changes only:
// the settings window writes back every option at its close, changed or not, so a write of
// what a reader of this store last got for the key (or of what the file held then) is no
// change, and gives way to the file when another writer changed the key since. Each other
// write is a change, and of two changes to one key the later save wins. A copy that saves
// options it did not touch therefore leaves another copy's changes be. A lock another
// process holds is waited for a few milliseconds at a time while the user interface goes on,
// for at most a second; then, and where no lock can be taken, the file is written without it,
// as the program's own values must not be lost. A write that fails keeps the values in
// memory, for this store's readers, and is tried again at the next flush. Nothing here
// throws, blocks for long or shows anything; failures are logged under "corvalo.settings"
// (off unless enabled, e.g. QT_LOGGING_RULES="corvalo.*=true").
//
// At construction a store removes the temporary files that a write cut short (a killed
// process) left beside its file.
//
// A file that is not the user's own (ini::checkOwnPath: it, its folder or the folder above
// belongs to another user, or is reached through another user's link) is neither read nor
// written, nor anything beside it, while it stays so; the store says so once on standard error
// and keeps its values in memory.
//
// Each store is on its own: two stores on one file share nothing but the file. All use is on
// the user-interface thread.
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
    QString filePath() const { return filePath_; }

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

    // How long after a write that finds nothing unwritten the file is written, given the time
    // since the file was last written (negative: never).
    static int flushDelayMs(qint64 sinceLastFileWriteMs);

private:
    using Change = IniDocument::Change;
    using Name = std::pair<QString, QString>; // section, key
    // What a reader of this store last got for a key, or the store last wrote to the file.
    struct Seen {
        std::optional<QString> stored; // the file's text then; nothing when it had none
        QString given;                 // what the reader was given: that text or a default
    };
    struct Unwritten {
        Change change;
        // A write of what was seen: it only stands where the file still holds what was seen.
        std::optional<Seen> unchangedFrom;
    };

    const Unwritten* unwrittenOf(QStringView section, QStringView key) const;
    const QString& noteSeen(QStringView section, QStringView key, std::optional<QString> stored,
                            QString given) const;
    QString validText(const SettingKey& key) const;
    std::vector<Change> standingWrites() const;
    void forgetPlacement(QStringView section, QStringView key);
    enum class LockWait { Retry, Brief };
    void scheduleFlush(int delayMs);
    bool flush(LockWait wait);
    bool lockOrPutOff(ini::FileLock& lock, LockWait wait);
    bool readAgainIfChanged();
    bool mayWrite();
    bool isOwnPath();

    QString filePath_;
    QString ownPath_;          // the file itself, where filePath_ leads through the user's links
    bool refusalTold_ = false; // that the file is not the user's own
    IniDocument document_;     // the file as last read or written
    // Of that version of the file; nothing when it could not be read, so that it is never
    // written over unseen.
    std::optional<ini::FileStamp> stamp_;
    bool tooLarge_ = false;            // that version is larger than the limit
    QElapsedTimer lastFileWrite_;      // tried; invalid until the first
    QElapsedTimer lockWait_;           // since a flush first found the lock held; invalid if not
    std::vector<Unwritten> unwritten_; // in the order of their first write
    mutable std::map<Name, Seen> seen_;
    // Placements as last read. The main window compares its placement with the stored one on
    // every sampling tick, up to a hundred times a second; those reads cost a lookup here.
    mutable std::map<const SettingKey*, float> placements_;
    std::unique_ptr<QTimer> flushTimer_;
};

} // namespace corvalo
