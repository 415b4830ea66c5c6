#include "app/SessionGuard.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <QtTest>

#include <csignal>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

// A session with something left to save: the main window moved, the settings window open
// with options changed that only the closing writes.
void prepare(MainWindowFixture& f) {
    frmMain& main = f.start();
    main.move(140, 90);
    frmSettings& settings = f.showSettings();
    settings.Check1->setChecked(false);
    settings.Slider1->setValue(250);
}

// Lets the GUI thread read what the handler wrote and act on it.
void settle() {
    // Handling one event can queue further work, so a single pass may not reach the end of it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class tst_session : public QObject {
    Q_OBJECT
private slots:
    void signalSavesWhatClosingSaves_data();
    void signalSavesWhatClosingSaves();
    void signalDuringTheCloseSavesOnce();
    void quittingSavesWithoutEnding();
    void quittingAfterTheCloseAddsNothing();
    void guardPutsBackTheHandlers();
    void signalAfterTheCloseDoesNotEndTheProcess_data();
    void signalAfterTheCloseDoesNotEndTheProcess();
};

void tst_session::signalSavesWhatClosingSaves_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The file a signal leaves is the one closing the window leaves, byte for byte.
void tst_session::signalSavesWhatClosingSaves() {
    QFETCH(int, signalNumber);
    MainWindowFixture closed;
    prepare(closed);
    closed.main->close();
    QCOMPARE(closed.processEnds, 1);

    MainWindowFixture signalled;
    prepare(signalled);
    SessionGuard guard(*signalled.main);
    // The files must differ before the signal, or the equal bytes afterwards would prove nothing.
    QVERIFY(test::fileBytes(signalled.settingsPath) != test::fileBytes(closed.settingsPath));
    // The handler has run when raise returns, but the save comes from the event loop, so the count
    // is polled.
    std::raise(signalNumber);
    QTRY_COMPARE(signalled.processEnds, 1);
    QCOMPARE(test::fileBytes(signalled.settingsPath), test::fileBytes(closed.settingsPath));
    QVERIFY(!parts(*signalled.main).tmrRefresh.isActive());
}

// A second signal arriving while the first one's close is still running.
void tst_session::signalDuringTheCloseSavesOnce() {
    MainWindowFixture f;
    prepare(f);
    SessionGuard guard(*f.main);
    // Replaces the fixture's ender, so it has to count by itself; its raise lands in the middle of
    // the first signal's close.
    f.main->setProcessEnder([&f] {
        ++f.processEnds;
        std::raise(SIGTERM);
    });
    std::raise(SIGINT);
    QTRY_COMPARE(f.processEnds, 1);
    const QByteArray saved = test::fileBytes(f.settingsPath);
    // Anything the second signal wrote would carry this change.
    f.main->existingSettingsWindow()->Slider1->setValue(500);
    settle();
    std::raise(SIGHUP);
    settle();
    QCOMPARE(f.processEnds, 1);
    QCOMPARE(test::fileBytes(f.settingsPath), saved);
}

void tst_session::quittingSavesWithoutEnding() {
    MainWindowFixture f;
    prepare(f);
    SessionGuard guard(*f.main);
    const QByteArray before = test::fileBytes(f.settingsPath);
    // aboutToQuit is a private signal; invoking it by name runs what is connected to it while the
    // application lives on.
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    QVERIFY(test::fileBytes(f.settingsPath) != before);
    QCOMPARE(f.stored(QStringLiteral("Graph"), QStringLiteral("RefreshRate")),
             QStringLiteral("250"));
    QCOMPARE(f.processEnds, 0);
}

void tst_session::quittingAfterTheCloseAddsNothing() {
    MainWindowFixture f;
    prepare(f);
    SessionGuard guard(*f.main);
    f.main->close();
    const QByteArray saved = test::fileBytes(f.settingsPath);
    // A save made after the close would carry 500 and change the bytes.
    f.main->existingSettingsWindow()->Slider1->setValue(500);
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    QCOMPARE(test::fileBytes(f.settingsPath), saved);
}

void tst_session::guardPutsBackTheHandlers() {
    struct sigaction before = {};
    sigaction(SIGTERM, nullptr, &before);
    {
        MainWindowFixture f;
        prepare(f);
        SessionGuard guard(*f.main);
        struct sigaction during = {};
        sigaction(SIGTERM, nullptr, &during);
        QVERIFY(during.sa_handler != before.sa_handler);
        QVERIFY(during.sa_handler != SIG_DFL);
    }
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

void tst_session::signalAfterTheCloseDoesNotEndTheProcess_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("SIGTERM, then SIGHUP") << SIGTERM << SIGHUP;
    QTest::newRow("SIGINT, then SIGTERM") << SIGINT << SIGTERM;
}

// The guard goes as the process ends, after the close; a second signal that comes then, a
// moment after the first, must not end the process by itself in the middle of what is left.
// Were it to, this test would end with it.
void tst_session::signalAfterTheCloseDoesNotEndTheProcess() {
    QFETCH(int, first);
    QFETCH(int, second);
    struct sigaction before[2]{};
    sigaction(first, nullptr, &before[0]);
    sigaction(second, nullptr, &before[1]);
    MainWindowFixture f;
    prepare(f);
    {
        SessionGuard guard(*f.main);
        std::raise(first);
        QTRY_COMPARE(f.processEnds, 1);
    }
    const QByteArray saved = test::fileBytes(f.settingsPath);
    std::raise(second);
    settle();
    QCOMPARE(f.processEnds, 1);
    QCOMPARE(test::fileBytes(f.settingsPath), saved);
    sigaction(first, &before[0], nullptr);
    sigaction(second, &before[1], nullptr);
}

QTEST_MAIN(tst_session)
#include "tst_session.moc"
