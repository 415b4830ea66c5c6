#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace corvalo;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(corvalo::SingleInstance::Outcome)

namespace {

// A socket file as a copy killed while it served leaves it: bound, and nobody listening.
bool leaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    void socketName_data();
    void socketName();
    void socketFolder_data();
    void socketFolder();

    void secondCopyBringsFirstForward();
    void deadCopysSocketIsReplaced();
    void silentCopyDoesNotBlock();
    void onlyTheRequestActivates_data();
    void onlyTheRequestActivates();
    void socketIsTheUsersAlone();
    void minimisedWindowComesBack();

private:
    QTemporaryDir dir_;
};

void tst_singleinstance::socketName_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("name");
    QTest::newRow("X display") << ":0"
                               << ""
                               << "xcb"
                               << "corvalo-1000-x11-0";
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
    QTest::newRow("remote display") << "localhost:10.0"
                                    << ""
                                    << "xcb"
                                    << "corvalo-1000-x11-localhost-10";
    QTest::newRow("XWayland") << ":0"
                              << "wayland-0"
                              << "xcb"
                              << "corvalo-1000-x11-0";
    QTest::newRow("native Wayland") << ":0"
                                    << "wayland-1"
                                    << "wayland"
                                    << "corvalo-1000-wayland-1";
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
    QTest::newRow("platform list and options") << ":2"
                                               << ""
                                               << "xcb:foo=1;wayland"
                                               << "corvalo-1000-x11-2";
    QTest::newRow("hostile display") << "../../x y:7"
                                     << ""
                                     << "xcb"
                                     << "corvalo-1000-x11-.._.._x_y-7";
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
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("path");
    QTest::newRow("runtime folder") << "/run/user/1000"
                                    << "/run/user/1000/corvalo-1000-x11-0";
    QTest::newRow("no runtime folder") << ""
                                       << "/tmp/corvalo-1000-x11-0";
    // sun_path holds 108 bytes, the terminating zero among them.
    const QString longest = "/" + QString(107 - 1 - 1 - 18, QLatin1Char('r'));
    QTest::newRow("runtime path just fits") << longest << longest + "/corvalo-1000-x11-0";
    QTest::newRow("runtime path too long for a socket") << longest + "r"
                                                        << "/tmp/corvalo-1000-x11-0";
}

void tst_singleinstance::socketFolder() {
    QFETCH(QString, runtime);
    QFETCH(QString, path);
    QCOMPARE(instanceSocketPath(runtime, QStringLiteral("/tmp"), "corvalo-1000-x11-0"), path);
}

void tst_singleinstance::secondCopyBringsFirstForward() {
    const QString path = dir_.filePath(QStringLiteral("two-copies"));
    SingleInstance first(path);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Serving);

    SingleInstance second(path);
    QCOMPARE(second.start(), SingleInstance::Outcome::Forwarded);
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
    SingleInstance after(path);
    QCOMPARE(after.start(), SingleInstance::Outcome::Forwarded);
}

// A copy that hangs takes the connection and never answers.
void tst_singleinstance::silentCopyDoesNotBlock() {
    const QString path = dir_.filePath(QStringLiteral("silent-copy"));
    QLocalServer hung;
    QVERIFY(hung.listen(path));
    SingleInstance next(path);
    QCOMPARE(next.start(50ms), SingleInstance::Outcome::Serving);
    SingleInstance after(path);
    QCOMPARE(after.start(), SingleInstance::Outcome::Forwarded);
}

void tst_singleinstance::onlyTheRequestActivates_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("activates");
    QTest::newRow("request") << QByteArray("activate\n") << true;
    QTest::newRow("other word") << QByteArray("quit\n") << false;
    QTest::newRow("request with more") << QByteArray("activate now\n") << false;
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

    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(5000));
    client.write(message);
    client.flush();
    if (message.isEmpty())
        client.disconnectFromServer();
    // The running copy ends every conversation; it answers only the request.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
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

void tst_singleinstance::minimisedWindowComesBack() {
    QWidget window;
    window.resize(200, 100);
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    bringToFront(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isMaximized());
}

QTEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
