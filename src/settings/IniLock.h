#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace corvalo::ini {

// The lock that QSettings takes on "<file>.lock" while it reads, merges and writes a file
// (QLockFile), taken the same way here, so that a program writing the file through QSettings
// and another copy of this one do not write over each other's changes. A lock whose holder is
// gone (a killed process) is taken over at once.
//
// Judging whether a lock is stale means reading it, so the lock's path is looked at first:
// anything there but a small regular file (a named pipe, a link to a device, a folder) is no
// lock to take, and taking it is skipped rather than risk waiting on it for good.
class FileLock {
public:
    enum class Outcome {
        Held,    // ours until destruction
        Busy,    // held by a live process throughout the wait
        Skipped, // no lock can be taken here: see reason()
    };

    explicit FileLock(const QString& filePath);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries at once, and again every few milliseconds until `waitMs` have passed.
    Outcome tryLock(int waitMs);
    QString reason() const { return reason_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QString reason_;
};

// Why nothing at `path` may be opened as a lock file; empty when it is absent or is a regular
// file small enough to be one. Does not follow a symbolic link.
QString unsafeLockReason(const QString& path);

} // namespace corvalo::ini
