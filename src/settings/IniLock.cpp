#include "settings/IniLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace corvalo::ini {
namespace {

// A lock file holds a process id, a program name and a host name or two; a larger one is
// nobody's lock, and reading it would only take time.
constexpr qint64 kMaxLockFileBytes = 4096;
constexpr int kRetryMs = 5;

} // namespace

QString unsafeLockReason(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("cannot look at %1").arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(path);
    if (info.st_size > kMaxLockFileBytes)
        return QStringLiteral("%1 is too large for a lock file").arg(path);
    return {};
}

FileLock::FileLock(const QString& filePath) : path_(filePath + QStringLiteral(".lock")) {}

FileLock::~FileLock() = default; // QLockFile unlocks on destruction

FileLock::Outcome FileLock::tryLock(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // QLockFile reads the lock, and the one it takes to remove a stale lock, to judge them.
        for (const QString& path : {path_, path_ + QStringLiteral(".rmlock")}) {
            reason_ = unsafeLockReason(path);
            if (!reason_.isEmpty())
                return Outcome::Skipped;
        }
        if (!lock_)
            lock_ = std::make_unique<QLockFile>(path_);
        if (lock_->tryLock(0))
            return Outcome::Held;
        if (lock_->error() != QLockFile::LockFailedError) {
            reason_ = QStringLiteral("cannot create %1").arg(path_);
            return Outcome::Skipped;
        }
        if (deadline.hasExpired()) {
            reason_ = QStringLiteral("%1 is held by another process").arg(path_);
            return Outcome::Busy;
        }
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(kRetryMs, deadline.remainingTime())));
    }
}

} // namespace corvalo::ini
