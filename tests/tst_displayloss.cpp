#include "app/DisplayLoss.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace corvalo;

class tst_displayloss : public QObject {
    Q_OBJECT

private slots:
    void exitRunsTheSaveWhileTheGuardLives_data();
    void exitRunsTheSaveWhileTheGuardLives();
};

void tst_displayloss::exitRunsTheSaveWhileTheGuardLives_data() {
    QTest::addColumn<bool>("guardLives");
    QTest::newRow("exit while the guard lives") << true;
    QTest::newRow("exit once the guard is gone") << false;
}

// As Qt's X11 platform ends the process when its connection breaks: exit(1), from wherever the
// program happens to be. The save runs once, before the process is gone, and only while the
// guard lives.
void tst_displayloss::exitRunsTheSaveWhileTheGuardLives() {
    QFETCH(bool, guardLives);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("saved")));
    std::fflush(nullptr); // else the child's exit writes this process's buffered output again
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::optional<DisplayLossGuard> guard;
        guard.emplace([&path] {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            [[maybe_unused]] const ssize_t written = ::write(fd, "saved\n", 6);
            ::close(fd);
        });
        if (!guardLives)
            guard.reset();
        std::exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(test::fileBytes(QFile::decodeName(path)), guardLives ? "saved\n" : "");
}

QTEST_APPLESS_MAIN(tst_displayloss)
#include "tst_displayloss.moc"
