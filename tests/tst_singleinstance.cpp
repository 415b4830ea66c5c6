/*
 * Checks how a copy of the program picks the name and folder of its socket, and how copies that
 * start on one path settle which of them serves and which hands over its request. The table-driven
 * tests feed the naming functions and compare the resulting path, while the others start real
 * copies against live, dead, silent or hostile peers. Work that may hang or that needs another
 * user's ids runs in forked children, which report through exit status or a pipe. Tests that serve
 * in this process must keep its event loop turning while a child talks to the socket, so they poll
 * instead of blocking. Tests that act as another user need root.
 */
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>

using namespace corvalo;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(corvalo::SingleInstance::Outcome)

namespace {

// The address starts zeroed and at most 107 bytes are copied, so the path stays terminated. A
// longer path would be cut short and name a different file, so callers must pass one that fits.
sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
    return address;
}

// A socket file as a copy killed while it served leaves it: bound, and nobody listening.
bool leaveDeadSocket(const QString& path) {
    // Binding creates the socket file and closing the descriptor does not remove it. As listen is
    // never called, a later connect finds the file but is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_un address = socketAddress(path);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A user with no entry in the user database and no files of its own.
constexpr uid_t kOtherUser = 65533;

// Needs root, and the order matters: once setuid has given up root, the process may no longer
// change its groups. Dropping the supplementary groups first keeps root's group rights from
// leaking into the test. The chain stops at the first call that fails.
bool becomeOtherUser() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0;
}

// Whether the child has ended; its exit status then.
bool childEnded(pid_t child, int& status) {
    // Does not block: waitpid gives 0 while the child runs, and status is left alone then. A true
    // result also reaps the child, so a further call for the same child would give false.
    return ::waitpid(child, &status, WNOHANG) == child;
}

// What the runtime folder is.
enum class Runtime { Unset, Private, JustFits, TooLong, File, OthersMayWrite, Link };

// What another user leaves where a copy's files belong.
enum class Planted { Pipe, LinkToEndlessDevice, PlainFile, LargeFile, Folder };

// Gives false where the name is already taken, so a test cannot mistake an older file for the
// planted one. The modes asked for here are still narrowed by the caller's umask.
bool plant(Planted what, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (what) {
    case Planted::Pipe:
        return ::mkfifo(native.constData(), 0666) == 0;
    case Planted::LinkToEndlessDevice:
        return ::symlink("/dev/zero", native.constData()) == 0;
    case Planted::Folder:
        return ::mkdir(native.constData(), 0777) == 0;
    case Planted::PlainFile:
    case Planted::LargeFile: {
        // With O_EXCL an existing name makes the open fail, even if it is a link.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        // The large file grows by ftruncate to 200 << 20 = 209715200 bytes, so it has the size
        // without that much data being written.
        const bool written = fd >= 0 && ::write(fd, "garbage\n", 8) == 8 &&
                             (what == Planted::PlainFile || ::ftruncate(fd, 200 << 20) == 0);
        // The close comes first in the condition so that the descriptor is released even where the
        // write failed. After a failed open, closing -1 fails as well and the result is false.
        return ::close(fd) == 0 && written;
    }
    }
    return false;
}

// Plants as another user, in a child that takes that user's ids.
bool plantAsOtherUser(Planted what, const QString& path) {
    // The child must leave through _exit. If it returned, it would carry on with the parent's test
    // and remove the temporary folders the parent still uses.
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(0); // what the other user makes, anybody may write
        ::_exit(becomeOtherUser() && plant(what, path) ? 0 : 1);
    }
    // Only a normal exit with 0 counts as planted. A failed fork, a child ended by a signal and a
    // refused change of user all give false.
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A copy's start at `path`, run in a child so that a start that hangs fails the test instead
// of holding it: the outcome, or none where the start has not returned after a long while.
std::optional<SingleInstance::Outcome> startInChild(const QString& path) {
    // The outcome travels as the child's exit status, which carries only the low eight bits, so
    // the values of Outcome must stay within 0 to 255. The child's copy is not destroyed, because
    // _exit skips its destructor.
    const pid_t child = ::fork();
    if (child == 0) {
        SingleInstance copy(path);
        ::_exit(static_cast<int>(copy.start(50ms)));
    }
    if (child < 0)
        return std::nullopt;
    int status = 0;
    // Far longer than the 50 ms handed to start, so a slow machine is not taken for a hang.
    const QDeadlineTimer hung(30s);
    while (!childEnded(child, status)) {
        if (hung.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The killed child has been reaped by now, so no zombie is left for later tests.
            return std::nullopt;
        }
        QThread::msleep(10);
    }
    // A start that crashes ends by a signal and gives no outcome, just like one that hangs.
    if (!WIFEXITED(status))
        return std::nullopt;
    return static_cast<SingleInstance::Outcome>(WEXITSTATUS(status));
}

int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

// A child that connects to the socket `count` times, holds every connection open and says
// nothing; it writes one byte to `done` when it has connected as often as it could.
pid_t flood(const QString& path, int count, int done) {
    // Only the parent returns from here, with the child's id or -1 if the fork failed. The child
    // stays in this function until it is killed, and the caller has to do that and reap it.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The child inherits the lowered descriptor limit of the test and needs far more connections
    // than that allows. Raising the soft limit up to the hard one takes no privilege and changes
    // this child alone.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const sockaddr_un address = socketAddress(path);
    // A connection that the server does not take within a while ends the flood.
    const timeval within{2, 0};
    // The descriptors are deliberately never closed, as each open one keeps a silent connection
    // alive. Once the server's queue is full, connect blocks until the send timeout of two seconds
    // passes, and its failure ends the loop.
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &within, sizeof within) != 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            break;
    }
    // The byte is sent whether the loop ran to its end or broke off early, so the parent learns
    // that the flood is at its height. Pausing afterwards holds the connections open.
    if (::write(done, "x", 1) != 1)
        ::_exit(1);
    ::pause();
    ::_exit(0);
}

// The zero timeout makes this an instant look, fit for a polling loop that has to keep events
// running. The flood test keeps its own write end of the pipe open, so a child that dies without
// writing does not make the pipe look readable.
bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

// A folder (not a link) of this user's that only this user can enter.
bool isOwnPrivateFolder(const QString& folder) {
    // lstat describes a link itself, where stat would follow it and accept a link to a private
    // folder. The mask 077 covers group and others: 0700 leaves 0 and passes, 0755 leaves 055 and
    // fails.
    struct stat entry {};
    return ::lstat(QFile::encodeName(folder).constData(), &entry) == 0 && S_ISDIR(entry.st_mode) &&
           entry.st_uid == ::getuid() && (entry.st_mode & 077) == 0;
}

} // namespace

// These let the enums serve as test data columns. They stand outside the unnamed namespace because
// the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(Runtime)
Q_DECLARE_METATYPE(Planted)

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests and pairs a function with its table by the _data
    // suffix, so both must be renamed together.
    void socketName_data();
    void socketName();
    void socketFolder_data();
    void socketFolder();
    void otherUsersFilesDoNotHoldTheStart_data();
    void otherUsersFilesDoNotHoldTheStart();

    void othersFilesInAnOpenOwnFolderGo_data();
    void othersFilesInAnOpenOwnFolderGo();

    void secondCopyBringsFirstForward();
    void deadCopysSocketIsReplaced();
    void silentCopyDoesNotBlock();
    void floodOfSilentPeersDoesNotEndServing();
    void onlyTheRequestActivates_data();
    void onlyTheRequestActivates();
    void socketIsTheUsersAlone();
    void anotherUsersCopyIsRefused();
    void minimisedWindowComesBack();

private:
    // Shared by several tests, each of which uses its own file name here so that its copies do not
    // meet those of another test. The rows of onlyTheRequestActivates do reuse one path, so each
    // row also relies on the copy before it having let go of the socket.
    QTemporaryDir dir_;
};

// Rows that expect the same name describe desktops whose copies must find each other; differing
// names keep copies apart.
void tst_singleinstance::socketName_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("name");
    QTest::newRow("X display") << ":0"
                               << ""
                               << "xcb"
                               << "corvalo-1000-x11-0";
    // The screen number after the dot is dropped, so ":0.1" and ":0" lead to one copy for the
    // whole display.
    QTest::newRow("screen of one display") << ":0.1"
                                           << ""
                                           << "xcb"
                                           << "corvalo-1000-x11-0";
    QTest::newRow("unix host") << "unix:0"
                               << ""
                               << "xcb"
                               << "corvalo-1000-x11-0";
    QTest::newRow("another display") << ":1"
                                     << ""
                                     << "xcb"
                                     << "corvalo-1000-x11-1";
    // The host stays in the name and the colon becomes a dash, while the screen is dropped:
    // "localhost:10.0" gives "localhost-10".
    QTest::newRow("remote display") << "localhost:10.0"
                                    << ""
                                    << "xcb"
                                    << "corvalo-1000-x11-localhost-10";
    // The platform decides, not the mere presence of a Wayland display: with xcb, "wayland-0" is
    // ignored.
    QTest::newRow("XWayland") << ":0"
                              << "wayland-0"
                              << "xcb"
                              << "corvalo-1000-x11-0";
    QTest::newRow("native Wayland") << ":0"
                                    << "wayland-1"
                                    << "wayland"
                                    << "corvalo-1000-wayland-1";
    // Only the last part of the path enters the name, so the slashes cannot point to another
    // folder.
    QTest::newRow("Wayland socket by path") << ""
                                            << "/run/user/1000/wayland-2"
                                            << "wayland"
                                            << "corvalo-1000-wayland-2";
    QTest::newRow("Wayland default") << ""
                                     << ""
                                     << "wayland"
                                     << "corvalo-1000-wayland-0";
    QTest::newRow("Qt chooses X") << ":3"
                                  << "wayland-0"
                                  << ""
                                  << "corvalo-1000-x11-3";
    QTest::newRow("Qt chooses Wayland") << ""
                                        << "wayland-0"
                                        << ""
                                        << "corvalo-1000-wayland-0";
    // The first entry of the list counts, without its options: "xcb:foo=1;wayland" is read as xcb.
    QTest::newRow("platform list and options") << ":2"
                                               << ""
                                               << "xcb:foo=1;wayland"
                                               << "corvalo-1000-x11-2";
    // Slashes and spaces turn into underscores, so the name stays a single file name inside the
    // folder. The dots may stay, since the prefix stands before them.
    QTest::newRow("hostile display") << "../../x y:7"
                                     << ""
                                     << "xcb"
                                     << "corvalo-1000-x11-.._.._x_y-7";
    // A leading dot is replaced here, while the second dot stays: "..hidden" gives "_.hidden".
    QTest::newRow("hostile Wayland name") << ""
                                          << "..hidden"
                                          << "wayland"
                                          << "corvalo-1000-_.hidden";
    QTest::newRow("offscreen has no desktop") << ":0"
                                              << ""
                                              << "offscreen"
                                              << "";
    QTest::newRow("display without number") << "bogus"
                                            << ""
                                            << "xcb"
                                            << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "";
}

// The user id is a fixed 1000, so the expected names hold whoever runs the test.
void tst_singleinstance::socketName() {
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QFETCH(QString, name);
    DisplayNames names;
    names.display = display;
    names.waylandDisplay = wayland;
    names.platform = platform;
    QCOMPARE(instanceSocketName(1000, instanceDesktop(names)), name);
}

void tst_singleinstance::socketFolder_data() {
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<int>("ownFolderMode"); // the own folder as an earlier copy left it; 0: none
    QTest::addColumn<bool>("inRuntime");
    QTest::newRow("runtime folder") << Runtime::Private << 0 << true;
    QTest::newRow("no runtime folder") << Runtime::Unset << 0 << false;
    // sun_path holds 108 bytes, the terminating zero among them.
    QTest::newRow("runtime path just fits") << Runtime::JustFits << 0 << true;
    // One character longer than the row above, which puts the two rows on either side of the
    // limit.
    QTest::newRow("runtime path too long for a socket") << Runtime::TooLong << 0 << false;
    QTest::newRow("runtime folder is a file") << Runtime::File << 0 << false;
    QTest::newRow("others may write into the runtime folder")
        << Runtime::OthersMayWrite << 0 << false;
    // The link leads to a private folder of the user's own, and it must be turned down all the
    // same for being a link.
    QTest::newRow("runtime folder is a link") << Runtime::Link << 0 << false;
    QTest::newRow("own folder already made") << Runtime::Unset << 0700 << false;
    QTest::newRow("own folder others may enter") << Runtime::Unset << 0755 << false;
}

void tst_singleinstance::socketFolder() {
    QFETCH(Runtime, runtime);
    QFETCH(int, ownFolderMode);
    QFETCH(bool, inRuntime);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString name = instanceSocketName(::getuid(), QStringLiteral("x11-0"));
    // Sized so that folder, slash and name make exactly 107 characters. With a temporary path of
    // 20 and a name of 18, the filler is 107 - 1 - 18 - 20 - 1 = 67, and 20 + 1 + 67 + 1 + 18 =
    // 107. The terminating zero fills the last byte.
    const QString longest =
        temp.filePath(QString(107 - 1 - name.size() - temp.path().size() - 1, QLatin1Char('r')));
    QString folder = temp.filePath(QStringLiteral("runtime"));
    switch (runtime) {
    case Runtime::Unset:
        folder.clear();
        break;
    case Runtime::Private:
        QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        break;
    case Runtime::JustFits:
    case Runtime::TooLong:
        folder = runtime == Runtime::JustFits ? longest : longest + QLatin1Char('r');
        QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        break;
    case Runtime::File:
        QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        break;
    case Runtime::OthersMayWrite:
        // The mode is set by a separate chmod because the umask would strip bits from the mode of
        // a new folder.
        QVERIFY(QDir().mkdir(folder) && ::chmod(QFile::encodeName(folder), 0777) == 0);
        break;
    case Runtime::Link:
        QVERIFY(QFile::link(temp.path(), folder));
        break;
    }
    // The folder to fall back on lies in the temporary folder and carries the user id in its name.
    // Where the row gives no mode it is not made here, so instanceSocketPath has to create it.
    const QString own = temp.filePath(QStringLiteral("corvalo-%1").arg(::getuid()));
    if (ownFolderMode != 0)
        QVERIFY(QDir().mkdir(own) && ::chmod(QFile::encodeName(own), ownFolderMode) == 0);

    const QString path = instanceSocketPath(folder, temp.path(), name);
    QCOMPARE(path, (inRuntime ? folder : own) + QLatin1Char('/') + name);
    // Holds for every row, so an own folder found with mode 0755 must have been closed by the
    // call, not just accepted.
    QVERIFY(isOwnPrivateFolder(QFileInfo(path).path()));
}

// Another user makes, where this user's copy looks for its lock and socket, what reading
// blocks on or never ends; or takes the name of the user's own folder. The start returns at
// once, in a folder only this user can write into, and leaves the other user's files alone.
void tst_singleinstance::otherUsersFilesDoNotHoldTheStart_data() {
    QTest::addColumn<bool>("sharedRuntime"); // the runtime folder is one anybody writes into
    QTest::addColumn<QString>("at");         // %1: the user id
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("byOther"); // else by this user, in the folder the socket lives in
    QTest::addColumn<bool>("meets");   // a socket path remains, where the copies meet
    const QString lock = QStringLiteral("corvalo-%1-x11-0.lock");
    const QString socket = QStringLiteral("corvalo-%1-x11-0");
    const QString ownFolder = QStringLiteral("corvalo-%1");
    QTest::newRow("pipe as the lock") << false << lock << Planted::Pipe << true << true;
    QTest::newRow("link to an endless device as the lock")
        << false << lock << Planted::LinkToEndlessDevice << true << true;
    QTest::newRow("plain file as the lock") << false << lock << Planted::PlainFile << true << true;
    QTest::newRow("200 MB as the lock") << false << lock << Planted::LargeFile << true << true;
    QTest::newRow("folder as the lock") << false << lock << Planted::Folder << true << true;
    QTest::newRow("pipe as the socket") << false << socket << Planted::Pipe << true << true;
    // The shared folder has mode 01777 and fails isOwnPrivateFolder, so this row passes only if
    // the path has moved to the user's own folder.
    QTest::newRow("shared runtime folder") << true << lock << Planted::Pipe << true << true;
    // The name needed for the fallback folder belongs to someone else, so there is no private
    // place left and no path may come back.
    QTest::newRow("own folder taken") << false << ownFolder << Planted::Folder << true << false;
    QTest::newRow("own folder's name a link")
        << false << ownFolder << Planted::LinkToEndlessDevice << true << false;
    QTest::newRow("own pipe as the lock") << false << lock << Planted::Pipe << false << true;
}

void tst_singleinstance::otherUsersFilesDoNotHoldTheStart() {
    QFETCH(bool, sharedRuntime);
    QFETCH(QString, at);
    QFETCH(Planted, planted);
    QFETCH(bool, byOther);
    QFETCH(bool, meets);
    if (byOther && ::geteuid() != 0)
        QSKIP("acting as another user takes root");
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // Anybody makes files here, as in the temporary folder.
    QVERIFY(::chmod(QFile::encodeName(shared.path()), 01777) == 0);
    const QString name = instanceSocketName(::getuid(), QStringLiteral("x11-0"));
    // The other user plants before the path is asked for, as the files would already lie there
    // when a copy starts. Apart from the rows that take the own folder's name, they end up beside
    // the private folder, not in it.
    QString plantedAt = shared.filePath(at.arg(::getuid()));
    if (byOther)
        QVERIFY(plantAsOtherUser(planted, plantedAt));

    const QString path =
        instanceSocketPath(sharedRuntime ? shared.path() : QString(), shared.path(), name);
    // The user's own pipe has to lie next to the socket, and that folder is known only after
    // instanceSocketPath has chosen and made it.
    if (!byOther) {
        plantedAt = QFileInfo(path).dir().filePath(at.arg(::getuid()));
        QVERIFY(plant(planted, plantedAt));
    }
    if (meets) {
        QVERIFY(isOwnPrivateFolder(QFileInfo(path).path()));
        const std::optional<SingleInstance::Outcome> outcome = startInChild(path);
        QVERIFY2(outcome, "the start did not return");
        QCOMPARE(*outcome, SingleInstance::Outcome::Serving);
    } else {
        QCOMPARE(path, QString());
    }
    // The planted entry must still be there, whoever made it. lstat looks at the link itself, so
    // the endless device behind it plays no part.
    struct stat entry {};
    QVERIFY(::lstat(QFile::encodeName(plantedAt).constData(), &entry) == 0);
}

// The user's own folder was left open and another user put things where the copies look
// for their socket and lock. Closing the folder, the copy removes them, says so, and serves.
// Only root can give a file to another user here; run as anyone else, the planted file is
// the user's own, and stays.
void tst_singleinstance::othersFilesInAnOpenOwnFolderGo_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("at"); // %1: the user id
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("byOther");
    const QString lock = QStringLiteral("corvalo-%1-x11-0.lock");
    const QString socket = QStringLiteral("corvalo-%1-x11-0");
    // Both modes let others create files. Under 0703 they may write and enter but not list, and
    // the group has no rights at all, so a check of the group bits alone would miss it.
    for (const int mode : {0777, 0703}) {
        const QByteArray m = QByteArray::number(mode, 8);
        QTest::addRow("%s, pipe as the socket", m.constData())
            << mode << socket << Planted::Pipe << true;
        QTest::addRow("%s, link as the lock", m.constData())
            << mode << lock << Planted::LinkToEndlessDevice << true;
        QTest::addRow("%s, file as the socket", m.constData())
            << mode << socket << Planted::PlainFile << true;
    }
    QTest::newRow("the user's own file stays")
        << 0777 << QStringLiteral("notes") << Planted::PlainFile << false;
}

void tst_singleinstance::othersFilesInAnOpenOwnFolderGo() {
    QFETCH(int, mode);
    QFETCH(QString, at);
    QFETCH(Planted, planted);
    QFETCH(bool, byOther);
    // Without root the planted file cannot be handed over, so the same row then checks the
    // opposite: the file is the user's own and has to stay.
    const bool foreign = byOther && ::geteuid() == 0;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString own = temp.filePath(QStringLiteral("corvalo-%1").arg(::getuid()));
    QVERIFY(QDir().mkdir(own) && ::chmod(QFile::encodeName(own), static_cast<mode_t>(mode)) == 0);
    const QString plantedAt = own + QLatin1Char('/') + at.arg(::getuid());
    QVERIFY(plant(planted, plantedAt));
    // lchown changes the owner of the link itself. A plain chown would follow it and, run as root,
    // give /dev/zero to another user.
    if (foreign)
        QVERIFY(::lchown(QFile::encodeName(plantedAt), 65534, 65534) == 0);

    // Both expectations must be set before the call that may warn. An expected message that does
    // not come fails the test too, and "1 of" ties it to a single removed entry.
    if (foreign)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("open to other users: 1 of")));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral("open to other users")));
    const QString path = instanceSocketPath(
        QString(), temp.path(), instanceSocketName(::getuid(), QStringLiteral("x11-0")));
    QCOMPARE(QFileInfo(path).path(), own);
    QVERIFY(isOwnPrivateFolder(own));
    struct stat entry {};
    const bool left = ::lstat(QFile::encodeName(plantedAt).constData(), &entry) == 0;
    QCOMPARE(left, !foreign);
    // Left out where a row meant for another user runs without root, since the user's own pipe,
    // link or file then still occupies the socket's or the lock's name.
    if (foreign || !byOther) {
        const std::optional<SingleInstance::Outcome> outcome = startInChild(path);
        QVERIFY2(outcome, "the start did not return");
        QCOMPARE(*outcome, SingleInstance::Outcome::Serving);
    }
}

void tst_singleinstance::secondCopyBringsFirstForward() {
    const QString path = dir_.filePath(QStringLiteral("two-copies"));
    SingleInstance first(path);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Serving);

    SingleInstance second(path);
    QCOMPARE(second.start(), SingleInstance::Outcome::Forwarded);
    // The signal may arrive while the second copy is still starting or only once events run again.
    // Waiting alone would miss the early one and run into its timeout.
    QVERIFY(asked.count() == 1 || asked.wait());
    QCOMPARE(asked.count(), 1);

    // A third start finds the first still serving.
    SingleInstance third(path);
    QCOMPARE(third.start(), SingleInstance::Outcome::Forwarded);
}

void tst_singleinstance::deadCopysSocketIsReplaced() {
    const QString path = dir_.filePath(QStringLiteral("dead-copy"));
    QVERIFY(leaveDeadSocket(path));
    SingleInstance next(path);
    QCOMPARE(next.start(), SingleInstance::Outcome::Serving);
    // A further copy being answered shows that the replacement really listens at the old path, and
    // did not just report that it serves.
    SingleInstance after(path);
    QCOMPARE(after.start(), SingleInstance::Outcome::Forwarded);
}

// A copy that hangs takes the connection and never answers.
void tst_singleinstance::silentCopyDoesNotBlock() {
    const QString path = dir_.filePath(QStringLiteral("silent-copy"));
    // The system completes a connection to a listening socket even if the program never picks it
    // up. The next copy therefore connects, gets no answer and has to give up by itself.
    QLocalServer hung;
    QVERIFY(hung.listen(path));
    SingleInstance next(path);
    // The short limit keeps the wait for the silent peer brief. The hung server is still alive at
    // this point, so its path is taken over from a running process.
    QCOMPARE(next.start(50ms), SingleInstance::Outcome::Serving);
    SingleInstance after(path);
    QCOMPARE(after.start(), SingleInstance::Outcome::Forwarded);
}

// Another program of the user's connects more often than this process has file descriptors,
// holds every connection and says nothing. A copy that asks then is still answered, and the
// socket is still served once the flood is gone.
void tst_singleinstance::floodOfSilentPeersDoesNotEndServing() {
    const QString path = dir_.filePath(QStringLiteral("flood"));
    SingleInstance running(path);
    QSignalSpy asked(&running, &SingleInstance::activationRequested);
    QCOMPARE(running.start(), SingleInstance::Outcome::Serving);

    // As few descriptors left as a flood of a thousand leaves a process of 1024.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
    rlimit few = before;
    // Leaves room for about 64 more descriptors against 1100 attempted connections, so the copy
    // runs short long before the flood ends. Only the soft limit is lowered, which allows the
    // guard to raise it again.
    few.rlim_cur = static_cast<rlim_t>(openDescriptors() + 64);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &few) == 0);
    int done[2];
    QVERIFY(::pipe(done) == 0);
    const pid_t child = flood(path, 1100, done[1]);
    // A failed check returns from the test at once, so the clean-up sits in a guard. Otherwise the
    // paused child would live on and later tests would run under the lowered limit.
    const auto end = qScopeGuard([&] {
        // After a failed fork the id is -1, and kill with -1 would signal every process this user
        // may reach.
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        ::close(done[0]);
        ::close(done[1]);
        ::setrlimit(RLIMIT_NOFILE, &before);
    });
    QVERIFY(child > 0);
    // The retry loop runs events between looks, which lets the copy take connections while the
    // child makes them. A blocking read on the pipe would stall the server.
    QTRY_VERIFY_WITH_TIMEOUT(readable(done[0]), 30000);

    SingleInstance during(path);
    // The child is still paused with its connections open, so the request has to get through while
    // the flood lasts.
    QCOMPARE(during.start(), SingleInstance::Outcome::Forwarded);
    QTRY_COMPARE(asked.count(), 1);
    QVERIFY(QFileInfo::exists(path));

    SingleInstance after(path);
    QCOMPARE(after.start(), SingleInstance::Outcome::Forwarded);
}

void tst_singleinstance::onlyTheRequestActivates_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("activates");
    QTest::newRow("request") << QByteArray("activate\n") << true;
    QTest::newRow("other word") << QByteArray("quit\n") << false;
    // The whole line has to match; beginning with the right word is not enough.
    QTest::newRow("request with more") << QByteArray("activate now\n") << false;
    // There is no line end in these 4096 bytes, so a copy that waited for one would keep the
    // connection open and fail the row.
    QTest::newRow("endless line") << QByteArray(4096, 'a') << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void tst_singleinstance::onlyTheRequestActivates() {
    QFETCH(QByteArray, message);
    QFETCH(bool, activates);
    const QString path = dir_.filePath(QStringLiteral("messages"));
    SingleInstance running(path);
    QSignalSpy asked(&running, &SingleInstance::activationRequested);
    QCOMPARE(running.start(), SingleInstance::Outcome::Serving);

    // A bare socket stands in for a second copy, since it can send bytes that a real copy would
    // not.
    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(5000));
    client.write(message);
    client.flush();
    // With nothing to send, the client hangs up itself; in the other rows the running copy has to
    // end the conversation.
    if (message.isEmpty())
        client.disconnectFromServer();
    // The running copy ends every conversation; it answers only the request.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
    // Counted only after the connection is over, so that a wrongly accepted message has had time
    // to raise the signal. Bytes received before the close can still be read afterwards.
    QCOMPARE(asked.count(), activates ? 1 : 0);
    QCOMPARE(client.readAll(), activates ? QByteArray("ok\n") : QByteArray());
}

void tst_singleinstance::socketIsTheUsersAlone() {
    const QString path = dir_.filePath(QStringLiteral("private"));
    SingleInstance running(path);
    QCOMPARE(running.start(), SingleInstance::Outcome::Serving);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
}

// The socket's mode keeps other users out; the peer's user id is checked as well, for a
// socket that others can reach. A copy of another user that asks is let go unanswered.
void tst_singleinstance::anotherUsersCopyIsRefused() {
    if (::geteuid() != 0)
        QSKIP("acting as another user takes root");
    // A folder of its own, because its mode is opened to others below and the shared one must stay
    // private.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stranger"));
    SingleInstance running(path);
    QSignalSpy asked(&running, &SingleInstance::activationRequested);
    QCOMPARE(running.start(), SingleInstance::Outcome::Serving);
    // Only the check of the user id stands between the other user and this copy.
    QVERIFY(::chmod(QFile::encodeName(dir.path()), 0755) == 0);
    // Connecting takes the right to enter the folder and to write to the socket file, so both
    // modes are widened. It has to happen after the start, which sets up the socket with its own
    // mode.
    QVERIFY(::chmod(QFile::encodeName(path), 0777) == 0);

    int answer[2];
    QVERIFY(::pipe(answer) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        // The ids are changed before connecting because the system records the peer's user at the
        // moment of the connect. Changing them later would still show the server its own user.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = socketAddress(path);
        const timeval within{10, 0};
        if (!becomeOtherUser() ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &within, sizeof within) != 0 ||
            ::write(fd, "activate\n", 9) != 9)
            ::_exit(1);
        char reply[64];
        ssize_t size = 0;
        // Any answer is passed on through the pipe. A closed connection, an error and the
        // ten-second limit all end the loop and exit with 0, so the verdict rests on what the pipe
        // holds.
        while ((size = ::read(fd, reply, sizeof reply)) > 0)
            if (::write(answer[1], reply, static_cast<size_t>(size)) != size)
                ::_exit(1);
        ::_exit(0);
    }
    ::close(answer[1]);
    QVERIFY(child > 0);
    int status = 0;
    bool ended = false; // reaped once only
    // The copy under test lives in this process and handles the connection only while events run,
    // hence the polling. The macro may evaluate its condition again after success, and ended then
    // stops a second waitpid, which would fail.
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = childEnded(child, status)), 30000);
    QFile reply;
    QVERIFY(reply.open(answer[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other user did not connect");
    // The write ends of the pipe are closed by now, here and by the child's exit, so reading
    // reaches the end instead of blocking.
    QCOMPARE(reply.readAll(), QByteArray());
    QCOMPARE(asked.count(), 0);
}

void tst_singleinstance::minimisedWindowComesBack() {
    QWidget window;
    window.resize(200, 100);
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Adds the minimised state beside the maximised one, giving bringToFront an earlier state that
    // it has to preserve.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    // Takes the activation away first, so that the window being active later is the work of
    // bringToFront.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    bringToFront(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!window.isMinimized());
    // Restoring to the normal state would also end the minimising, but would lose the maximised
    // size; this check tells the two apart.
    QVERIFY(window.isMaximized());
}

// Supplies a main with a QApplication, which the widget test needs. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
