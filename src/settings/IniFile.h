#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

// The settings file on disk: read whole, written whole through a temporary file that is renamed
// over it, so that no reader ever sees half of it. (Writers keep out of each other's way with
// the lock in IniLock.h.)
namespace corvalo::ini {

// A settings file is a few kilobytes. One larger than this is not the program's to rewrite:
// only its first part is read, and it is never written.
inline constexpr qsizetype kMaxFileBytes = 1024 * 1024;

// One version of a file: any change by anyone (a rename over it, a rewrite in place, a hand
// edit) gives another stamp. Timestamps are as fine as the file system keeps them.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what is at `path` now; a default stamp when nothing is there.
FileStamp stampOf(const QString& path);

struct FileRead {
    bool ok = false;
    QByteArray bytes;
    bool whole = true; // else the file is larger than the limit and `bytes` its first lines
    FileStamp stamp;   // of the version read
    QString error;
};
// The whole file, or its lines in the first `limit` bytes. A file that does not exist (nor its
// folder) reads as empty, and that is no error; one that exists but cannot be read (no
// permission, a folder in its place, a link: `path` is where links lead) is.
FileRead readFile(const QString& path, qsizetype limit = kMaxFileBytes);

struct FileWrite {
    bool ok = false;
    FileStamp stamp; // of the version written
    QString error;
};
// Creates the folder when it is missing. On failure the file is as it was. `path` is where links
// lead: a link found there is not written through.
FileWrite writeFile(const QString& path, const QByteArray& bytes);

// True when `name` is what a write of the file `fileName` names its temporary file while it
// renames it into place: on Linux, Qt's QSaveFile uses `fileName` + "." + six ASCII letters.
bool isTemporaryNameOf(QStringView name, QStringView fileName);
// Removes the temporary files that interrupted writes of `path` left beside it (nothing else,
// not even a backup or lock file of the same name). Returns the names removed.
QStringList removeLeftoverTemporaries(const QString& path);

} // namespace corvalo::ini
