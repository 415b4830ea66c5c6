#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace corvalo {

// One kernel text file kept open and re-read from its start into a buffer allocated once, so
// that a read many times a second costs system calls only. A file that cannot be opened is
// tried again at the next read; a read error closes it, so that the next read opens it afresh.
// Only regular files are read, and opening one never waits: a named pipe or a device in a
// saved tree is a failed read, not a hang. A file outside procfs, which is what a saved tree
// is, may be replaced by another under its name (written aside and renamed over, as editors
// and scripts do): each read there checks the name still leads to the file held open, and
// opens it again if not. Each change between working and failing, and between ways of
// failing, is logged once to corvalo.platform; a read that goes as the one before costs a
// comparison.
class ProcFile {
public:
    // Says whether the text read so far is all the caller needs. `from` starts at 0 for each
    // read and is kept between the calls of one read: the caller moves it past what it has
    // looked at for good, so that each chunk costs only its own bytes.
    using Enough = bool (*)(std::string_view text, std::size_t& from);

    ProcFile(std::string path, std::size_t capacity);
    ~ProcFile();
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;

    // The file's text from its start up to its end or the buffer's capacity, whichever is
    // first, in one read: for files the kernel hands out whole, where a short read is the
    // end (meminfo, statm, status), not for those it hands out piece by piece. Nothing when
    // it cannot be opened or read.
    std::optional<std::string_view> read();

    // The file's text from its start, read `chunk` bytes at a time until `enough` holds or
    // the file ends. Nothing when it cannot be opened or read, or when the buffer fills first.
    std::optional<std::string_view> readUntil(Enough enough, std::size_t chunk);

    // Tells whether the text of the last successful read made sense, which completes that
    // read's outcome for the log. Returns `parsed`.
    bool noteParsed(bool parsed);

private:
    enum class Health : std::uint8_t { Good, NotOpened, NotRegular, NotRead, TooLong, Garbled };

    // Logs `health` when it differs from the last; `error` is the errno of a failed call.
    void setHealth(Health health, int error = 0);

    // One pread into the buffer at `offset`, tried again when a signal cuts it short; -1
    // after a read error, which closes the file.
    ssize_t readAt(std::size_t offset, std::size_t wanted);
    // Opens the file unless it is open and still the one its path names.
    bool ensureOpen();
    bool open(const struct stat* named);
    // Leaves the file closed and logs why; returns false.
    bool refuse(Health health, int error = 0);
    void close();

    std::string path_;
    std::vector<char> buffer_;
    int fd_ = -1;
    // The open file's identity, and whether its path is checked against it before each read.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool followsReplacement_ = false;
    // The device whose file system's type followsReplacement_ was found from.
    std::optional<dev_t> typedDevice_;
    Health health_ = Health::Good;
};

} // namespace corvalo
