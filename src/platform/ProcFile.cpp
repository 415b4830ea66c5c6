#include "platform/ProcFile.h"

#include "platform/PlatformLog.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace corvalo {

ProcFile::ProcFile(std::string path, std::size_t capacity)
    : path_(std::move(path)), buffer_(capacity) {
    ensureOpen();
}

ProcFile::~ProcFile() {
    close();
}

std::optional<std::string_view> ProcFile::read() {
    if (!ensureOpen())
        return std::nullopt;
    // These files are made whole when read, so a read that comes back short is the end:
    // asking again only to be told so would double the system calls.
    const ssize_t got = readAt(0, buffer_.size());
    if (got < 0)
        return std::nullopt;
    return std::string_view(buffer_.data(), static_cast<std::size_t>(got));
}

std::optional<std::string_view> ProcFile::readUntil(Enough enough, std::size_t chunk) {
    if (!ensureOpen())
        return std::nullopt;
    chunk = std::max<std::size_t>(chunk, 1);
    // Reading on from where the previous pread stopped keeps the kernel's snapshot of the
    // file; starting again at 0 takes a fresh one.
    std::size_t length = 0;
    std::size_t from = 0;
    while (length < buffer_.size()) {
        const ssize_t got = readAt(length, std::min(chunk, buffer_.size() - length));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return std::string_view(buffer_.data(), length);
        length += static_cast<std::size_t>(got);
        const std::string_view text(buffer_.data(), length);
        if (enough && enough(text, from))
            return text;
    }
    setHealth(Health::TooLong);
    return std::nullopt;
}

bool ProcFile::noteParsed(bool parsed) {
    setHealth(parsed ? Health::Good : Health::Garbled);
    return parsed;
}

void ProcFile::setHealth(Health health, int error) {
    if (health == health_)
        return;
    health_ = health;
    const char* const path = path_.c_str();
    switch (health) {
    case Health::Good:
        qCInfo(lcPlatform, "%s reads again", path);
        break;
    case Health::NotOpened:
        qCInfo(lcPlatform, "cannot open %s: %s", path, qUtf8Printable(qt_error_string(error)));
        break;
    case Health::NotRegular:
        qCInfo(lcPlatform, "cannot read %s: it is not a regular file", path);
        break;
    case Health::NotRead:
        qCInfo(lcPlatform, "cannot read %s: %s", path, qUtf8Printable(qt_error_string(error)));
        break;
    case Health::TooLong:
        qCInfo(lcPlatform, "cannot read %s: it outgrows its buffer", path);
        break;
    case Health::Garbled:
        qCInfo(lcPlatform, "cannot make sense of %s", path);
        break;
    }
}

ssize_t ProcFile::readAt(std::size_t offset, std::size_t wanted) {
    for (;;) {
        const ssize_t got =
            ::pread(fd_, buffer_.data() + offset, wanted, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            const int error = errno;
            close();
            setHealth(Health::NotRead, error);
            return -1;
        }
    }
}

bool ProcFile::ensureOpen() {
    if (fd_ < 0)
        return open(nullptr);
    if (!followsReplacement_)
        return true;
    // While the old file is held open its inode cannot be handed to another, so a new file
    // under the name always differs in device or inode. What the look found is what opening
    // the new file would look at first.
    struct stat named = {};
    const bool found = ::stat(path_.c_str(), &named) == 0;
    if (found && named.st_dev == device_ && named.st_ino == inode_)
        return true;
    const int error = errno;
    close();
    if (!found)
        return refuse(Health::NotOpened, error);
    return open(&named);
}

// A path that names no regular file is not opened at all, since opening a device can have
// effects of its own. Something put there between the look and the open is still never
// waited for: without O_NONBLOCK opening a named pipe waits for a writer, which may never
// come, while for a regular file the flag changes nothing. The kernel's files are regular.
// `named` is what a look at the name found just now, if one was taken.
bool ProcFile::open(const struct stat* named) {
    struct stat info = {};
    if (named)
        info = *named;
    else if (::stat(path_.c_str(), &info) != 0)
        return refuse(Health::NotOpened, errno);
    if (!S_ISREG(info.st_mode))
        return refuse(Health::NotRegular);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        return refuse(Health::NotOpened, errno);
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(Health::NotRegular);
    // Nobody renames a file over one of procfs, whose files are read most often. A file
    // opened again on the device of the one before lies on the same file system, whose type
    // is known already: a tree replaced by rename twice a second is opened as often.
    if (!typedDevice_ || *typedDevice_ != info.st_dev) {
        struct statfs system = {};
        followsReplacement_ = ::fstatfs(fd_, &system) != 0 || system.f_type != PROC_SUPER_MAGIC;
        typedDevice_ = info.st_dev;
    }
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

bool ProcFile::refuse(Health health, int error) {
    close();
    setHealth(health, error);
    return false;
}

void ProcFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace corvalo
