#include "platform/ProcFile.h"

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
    return readFromStart(nullptr, buffer_.size());
}

std::optional<std::string_view> ProcFile::readUntil(Enough enough, std::size_t chunk) {
    return readFromStart(enough, std::max<std::size_t>(chunk, 1));
}

std::optional<std::string_view> ProcFile::readFromStart(Enough enough, std::size_t chunk) {
    if (!ensureOpen())
        return std::nullopt;
    // Reading on from where the previous pread stopped keeps the kernel's snapshot of the
    // file; starting again at 0 takes a fresh one.
    std::size_t length = 0;
    while (length < buffer_.size()) {
        const std::size_t wanted = std::min(chunk, buffer_.size() - length);
        const ssize_t got =
            ::pread(fd_, buffer_.data() + length, wanted, static_cast<off_t>(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close();
            return std::nullopt;
        }
        if (got == 0)
            return std::string_view(buffer_.data(), length);
        length += static_cast<std::size_t>(got);
        const std::string_view text(buffer_.data(), length);
        if (enough && enough(text))
            return text;
    }
    if (enough)
        return std::nullopt;
    return std::string_view(buffer_.data(), length);
}

bool ProcFile::ensureOpen() {
    if (fd_ < 0)
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

void ProcFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace corvalo
