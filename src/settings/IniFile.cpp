#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvalo::ini {
namespace {

constexpr qsizetype kRandomLetters = 6;

FileStamp stampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Closes on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FileStamp stampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampFrom(info);
}

FileRead readFile(const QString& path, qsizetype limit) {
    FileRead result;
    // Not waiting: a named pipe at the path would otherwise hold the start-up until somebody
    // writes to it. A regular file reads the same either way, and anything else is refused;
    // so is a link, put at the path after it was found to lead to the user's own file.
    const Descriptor file(::open(QFile::encodeName(path).constData(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (file.get() < 0) {
        result.ok = errno == ENOENT || errno == ENOTDIR; // nothing there yet
        if (!result.ok)
            result.error = systemError(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    // One byte past the limit tells a file that is larger, even one that grows while read.
    result.bytes.resize(std::min<qsizetype>(std::max<qsizetype>(info.st_size, 0), limit) + 1);
    qsizetype filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t count = ::read(file.get(), result.bytes.data() + filled,
                                     static_cast<std::size_t>(result.bytes.size() - filled));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result.error = systemError(errno);
            result.bytes.clear();
            return result;
        }
        filled += count;
        if (filled == result.bytes.size() && filled <= limit)
            result.bytes.resize(std::min(filled * 2, limit + 1)); // it grew since fstat
    }
    result.bytes.truncate(filled);
    if (filled > limit) {
        // Up to the last line break in the limit: the entry the cut falls in is no entry.
        result.whole = false;
        const qsizetype lastBreak = QByteArrayView(result.bytes).first(limit).lastIndexOf('\n');
        result.bytes.truncate(lastBreak + 1);
    }
    result.ok = true;
    result.stamp = stampFrom(info);
    return result;
}

FileWrite writeFile(const QString& path, const QByteArray& bytes) {
    FileWrite result;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot create the folder %1").arg(folder);
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    // QSaveFile writes what a link at the path leads to, and `path` is where links lead already:
    // a link there now was put there since, and is not to be written through. (One put there
    // from now on is replaced by the rename, not followed.)
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        result.error = QStringLiteral("%1 has become a link").arg(path);
        file.cancelWriting();
        return result;
    }
    struct stat info {};
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    // The stamp of the new file is taken before it replaces the old one: once it is in place,
    // another writer may already have replaced it in turn.
    if (::fstat(file.handle(), &info) != 0) {
        result.error = systemError(errno);
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.stamp = stampFrom(info);
    return result;
}

bool isTemporaryNameOf(QStringView name, QStringView fileName) {
    // Qt puts its random letters in place of a run of six or more 'X' when the name has one;
    // the Corvalo file has none, and for other names nothing is taken for a temporary file.
    if (fileName.isEmpty() || fileName.contains(QLatin1String("XXXXXX")))
        return false;
    if (name.size() != fileName.size() + 1 + kRandomLetters || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    for (const QChar c : name.sliced(fileName.size() + 1))
        if (!isAsciiLetter(c))
            return false;
    return true;
}

QStringList removeLeftoverTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QString fileName = target.fileName();
    QDir folder = target.absoluteDir();
    const QStringList candidates =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    QStringList removed;
    for (const QString& name : candidates)
        if (isTemporaryNameOf(name, fileName) && folder.remove(name))
            removed << name;
    return removed;
}

} // namespace corvalo::ini
