#include "app/SingleInstance.h"

#include "graph/X11Present.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvalo {

namespace {

const QByteArray kRequest = QByteArrayLiteral("activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr qint64 kLongestRequest = 64;
// A copy that connects and says nothing is let go after this long; a copy that asks does so
// at once.
constexpr int kRequestWithinMs = 2000;
// Peers heard at a time, and connections the server takes from the system before it hears
// them: each holds a file descriptor, and a user who connects without end must not take the
// program's last one, at which Qt closes the server for good.
constexpr int kMostPeers = 16;
// How often the server is found listening; Qt closes it on any failed accept.
constexpr int kListeningCheckMs = 2000;
// A local socket's path fits in sockaddr_un's sun_path, its terminating zero included.
constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un::sun_path);

// The X display without its screen: ":0", ":0.0" and "unix:0" are one display.
QString xDesktop(const QString& display) {
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    QString host = display.left(colon);
    if (host == QLatin1String("unix"))
        host.clear();
    const QString number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    if (number.isEmpty())
        return {};
    return QStringLiteral("x11-") + (host.isEmpty() ? QString() : host + QLatin1Char('-')) + number;
}

QString waylandDesktop(const QString& waylandDisplay) {
    // A name ("wayland-1") or a path to the compositor's socket; libwayland's default otherwise.
    const QString name = waylandDisplay.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? QStringLiteral("wayland-0") : name;
}

// Only letters, digits, '.', '_' and '-' reach the file name; nothing can climb out of the
// folder or hide in it.
QString fileWord(const QString& text) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString word = text;
    word.replace(unsafe, QStringLiteral("_"));
    if (word.startsWith(QLatin1Char('.')))
        word[0] = QLatin1Char('_');
    return word;
}

bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

bool fitsSocket(const QString& path) {
    return QFile::encodeName(path).size() < kLongestSocketPath;
}

// A folder, not a link to one, of this user's, that nobody else may write into.
bool isPrivateFolder(const QString& folder) {
    struct stat entry {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &entry) == 0 &&
           S_ISDIR(entry.st_mode) && entry.st_uid == ::getuid() &&
           (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Removes from a folder what is not the user's own: entries themselves, never what a link
// leads to. How many it removed, and how many it could not.
struct Removed {
    int removed = 0, left = 0;
};
Removed removeOthersEntries(const QByteArray& folder) {
    Removed result;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat entry {};
        if (::fstatat(fd, e->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            entry.st_uid == ::getuid())
            continue;
        const int flags = S_ISDIR(entry.st_mode) ? AT_REMOVEDIR : 0;
        ++(::unlinkat(fd, e->d_name, flags) == 0 ? result.removed : result.left);
    }
    ::closedir(dir);
    return result;
}

// The user's own folder in the temporary folder, made where it is missing. Anybody may make
// files there, so a folder of that name that another user made, or a link, is refused; one of
// this user's that others may enter is closed to them, and what others could put in it goes.
bool makeOwnFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    struct stat entry {};
    if (errno != EEXIST || ::lstat(native.constData(), &entry) != 0 || !S_ISDIR(entry.st_mode) ||
        entry.st_uid != ::getuid())
        return false;
    if ((entry.st_mode & 077) == 0)
        return true;
    if (::chmod(native.constData(), 0700) != 0)
        return false;
    if ((entry.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    const Removed removed = removeOthersEntries(native);
    if (removed.left > 0)
        qWarning("%s was open to other users: %d of their files removed from it, %d could not be",
                 qPrintable(folder), removed.removed, removed.left);
    else if (removed.removed > 0)
        qWarning("%s was open to other users: %d of their files removed from it",
                 qPrintable(folder), removed.removed);
    return true;
}

// Nothing at the path, or a file of this user's of the given type (S_IFREG, S_IFSOCK).
bool isAbsentOrOwn(const QString& path, mode_t type) {
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return errno == ENOENT;
    return (entry.st_mode & S_IFMT) == type && entry.st_uid == ::getuid();
}

const QString kComingForward = QStringLiteral("corvalo-coming-forward");
constexpr int kAnswerPollMs = 10;

void comeForward(QWidget& window) {
    if (!window.isVisible())
        return;
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

} // namespace

QString instanceDesktop(const DisplayNames& names) {
    const QString platform =
        names.platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDesktop(names.waylandDisplay);
    if (platform == QLatin1String("xcb"))
        return xDesktop(names.display);
    if (!platform.isEmpty())
        return {};
    // Qt chooses: X where a display is named, else the Wayland compositor.
    if (!names.display.isEmpty())
        return xDesktop(names.display);
    if (!names.waylandDisplay.isEmpty())
        return waylandDesktop(names.waylandDisplay);
    return {};
}

QString instanceSocketName(unsigned int userId, const QString& desktop) {
    if (desktop.isEmpty())
        return {};
    return QStringLiteral("corvalo-%1-%2").arg(userId).arg(fileWord(desktop));
}

QString instanceSocketPath(const QString& runtimeFolder, const QString& tempFolder,
                           const QString& socketName) {
    const auto inFolder = [&](const QString& folder) {
        return folder + QLatin1Char('/') + socketName;
    };
    if (fitsSocket(inFolder(runtimeFolder)) && isPrivateFolder(runtimeFolder))
        return inFolder(runtimeFolder);
    const QString own = tempFolder + QStringLiteral("/corvalo-%1").arg(::getuid());
    if (makeOwnFolder(own))
        return inFolder(own);
    qWarning("%s is not a folder of this user's alone: this copy runs without looking for others",
             qPrintable(own));
    return {};
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds answerWithin) {
    // Two copies started at once must not both find nobody and both serve: the second waits
    // here until the first serves. A lock left by a copy that died counts for nothing. The
    // lock is read to judge whether it is stale, so only a plain file of this user's is: a
    // pipe would hold the start for good, a link to an endless device would fill memory.
    const QString lockPath = path_ + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (isAbsentOrOwn(lockPath, S_IFREG))
        lock.tryLock(static_cast<int>(answerWithin.count()) + 1000);
    if (!isAbsentOrOwn(path_, S_IFSOCK))
        return Outcome::Alone;
    switch (askRunningCopy(answerWithin)) {
    case Answer::Answered:
        return Outcome::Forwarded;
    case Answer::Stranger:
        return Outcome::Alone;
    case Answer::Silent:
        break;
    }
    return serve() ? Outcome::Serving : Outcome::Alone;
}

SingleInstance::Answer SingleInstance::askRunningCopy(std::chrono::milliseconds answerWithin) {
    QLocalSocket socket;
    QEventLoop loop;
    bool done = false;
    Answer answer = Answer::Silent;
    QByteArray reply;
    const auto finish = [&](Answer result) {
        answer = result;
        done = true;
        loop.quit();
    };
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        if (!peerIsThisUser(socket)) {
            finish(Answer::Stranger);
            return;
        }
        socket.write(kRequest);
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.contains('\n') || reply.size() > kLongestRequest)
            finish(reply == kAnswer ? Answer::Answered : Answer::Silent);
    });
    // Nobody there (no file, or a file nobody listens on), or a copy that hung up.
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { finish(answer); });
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] { finish(answer); });
    QTimer::singleShot(answerWithin, &loop, [&] { finish(Answer::Silent); });

    socket.connectToServer(path_);
    if (!done)
        loop.exec();
    socket.abort();
    return answer;
}

bool SingleInstance::serve() {
    // No copy answered on this socket: whatever file is left there is a dead copy's.
    QLocalServer::removeServer(path_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path_)) {
        delete server;
        return false;
    }
    server_ = server;
    server_->setMaxPendingConnections(kMostPeers);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!listeningCheck_) {
        listeningCheck_ = new QTimer(this);
        connect(listeningCheck_, &QTimer::timeout, this, &SingleInstance::keepListening);
        listeningCheck_->start(kListeningCheckMs);
        sinceListeningCheck_.start();
        // The check rides on the program's other wake-ups, as it goes back to sleep, where
        // those come often enough: its own timer, put off by each check, then never fires and
        // never wakes the program by itself.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    &SingleInstance::checkBeforeSleeping);
    }
    return true;
}

void SingleInstance::checkBeforeSleeping() {
    if (sinceListeningCheck_.elapsed() >= kListeningCheckMs / 2)
        keepListening();
}

void SingleInstance::keepListening() {
    listeningCheck_->start(kListeningCheckMs);
    sinceListeningCheck_.start();
    if (server_ && server_->isListening())
        return;
    // Qt gave up the socket and its file at a failed accept (no file descriptor left). Served
    // again where nothing has taken the name since.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path_).constData(), &entry) == 0 || errno != ENOENT)
        return;
    if (server_)
        server_->deleteLater();
    server_ = nullptr;
    serve();
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // The newest peers are heard: one that has said nothing the longest makes room.
        if (peers_.size() >= kMostPeers) {
            QLocalSocket* oldest = peers_.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        peers_.push_back(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] { peers_.removeOne(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kRequestWithinMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(kLongestRequest + 1);
    if (request != kRequest) {
        socket->abort();
        return;
    }
    // The other copy is told first, so that it does not wait while this one comes forward.
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested();
}

void bringToFront(QWidget& window) {
    // Qt raises and activates a window with requests that wait for the X server's replies.
    // While the server does not run, the window comes forward once it answers again, and the
    // program goes on meanwhile; requests that come in the meantime add nothing.
    if (!window.isVisible() || window.findChild<QTimer*>(kComingForward))
        return;
    auto* waiting = new QTimer(&window);
    waiting->setObjectName(kComingForward);
    auto probe = std::make_shared<XServerProbe>();
    QObject::connect(waiting, &QTimer::timeout, &window, [&window, waiting, probe] {
        if (!probe->send() || !probe->answered())
            return;
        delete waiting;
        comeForward(window);
    });
    waiting->start(kAnswerPollMs);
}

} // namespace corvalo
