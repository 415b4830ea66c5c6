#include "platform/ProcFile.h"

#include "platform/PlatformLog.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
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
    while (length < buffer_.size()) {
        const ssize_t got = readAt(length, std::min(chunk, buffer_.size() - length));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return std::string_view(buffer_.data(), length);
        length += static_cast<std::size_t>(got);
        const std::string_view text(buffer_.data(), length);
        if (enough && enough(text))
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
    if (fd_ >= 0)
        return true;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        setHealth(Health::NotOpened, errno);
    return fd_ >= 0;
}

void ProcFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace corvalo
