#include "settings/OwnPath.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace corvalo::ini {
namespace {

// As the kernel gives up on a path.
constexpr int kMostLinks = 40;

// Root may write anywhere in any case: what it owns is no other user's.
bool isTrusted(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

QString shown(const QByteArray& native) {
    return QFile::decodeName(native);
}

// Names of a path, the last one first, to be taken from the back.
void pushNames(QList<QByteArray>& names, const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    for (auto part = parts.crbegin(); part != parts.crend(); ++part)
        names.append(*part);
}

// The kernel's own links (those under /proc) tell no size.
QByteArray linkTarget(const QByteArray& link, qsizetype size) {
    QByteArray target(std::max<qsizetype>(size, PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length < 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target;
}

// Follows an absolute path one name at a time, as the kernel does, and refuses it at the first
// link on the way that another user owns. Where a name does not exist yet, the rest is what the
// program will make, and the walk ends; so it does where a name cannot be looked at, as the
// file cannot be opened there either.
OwnPath walk(const QByteArray& path) {
    QList<QByteArray> names;
    pushNames(names, path);
    QByteArray at; // empty for the root folder
    int links = 0;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeLast();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            at.truncate(std::max<qsizetype>(at.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = at + '/' + name;
        struct stat entry {};
        if (::lstat(next.constData(), &entry) != 0) {
            // Nothing there, or nothing this user may look at, and so nothing to open either.
            QByteArray whole = next;
            for (auto rest = names.crbegin(); rest != names.crend(); ++rest)
                whole += '/' + *rest;
            return {shown(whole), {}};
        }
        if (!S_ISLNK(entry.st_mode)) {
            at = next;
            continue;
        }
        if (!isTrusted(entry.st_uid))
            return {{}, QStringLiteral("%1 is a link of another user's").arg(shown(next))};
        const QByteArray target = linkTarget(next, entry.st_size);
        if (++links > kMostLinks || target.isEmpty())
            return {{}, QStringLiteral("cannot follow the link %1").arg(shown(next))};
        if (target.startsWith('/'))
            at.clear();
        pushNames(names, target);
    }
    return {shown(at.isEmpty() ? QByteArray("/") : at), {}};
}

} // namespace

OwnPath checkOwnPath(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    const std::array chain{QFileInfo(folder).absolutePath(), folder, file};
    OwnPath result;
    for (const QString& step : chain) {
        result = walk(QFile::encodeName(step));
        if (!result.refusal.isEmpty())
            return result;
        struct stat entry {};
        if (::lstat(QFile::encodeName(result.resolved).constData(), &entry) == 0 &&
            !isTrusted(entry.st_uid))
            return {{}, QStringLiteral("%1 belongs to another user").arg(step)};
    }
    return result;
}

} // namespace corvalo::ini
