#include "app/DisplayLoss.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace corvalo;

namespace {

constexpr const char* kExitOption = "--exit";

// The process the test starts, in a program of its own (this one, started anew), that ends the
// way Qt's X11 platform ends it when its connection breaks: exit(1), from wherever it happens to
// be. The save appends a line to `path`.
int exitWithGuard(const char* path, bool guardLives) {
    std::optional<DisplayLossGuard> guard;
    guard.emplace([path] {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        [[maybe_unused]] const ssize_t written = ::write(fd, "saved\n", 6);
        ::close(fd);
    });
    if (!guardLives)
        guard.reset();
    std::exit(1);
}

} // namespace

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

// The save runs once, before the process is gone, and only while the guard lives.
void tst_displayloss::exitRunsTheSaveWhileTheGuardLives() {
    QFETCH(bool, guardLives);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("saved")));
    const QByteArray self =
        QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const char* mode = guardLives ? "lives" : "gone";
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::execl(self.constData(), self.constData(), kExitOption, mode, path.constData(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(test::fileBytes(QFile::decodeName(path)), guardLives ? "saved\n" : "");
}

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], kExitOption) == 0)
        return exitWithGuard(argv[3], std::strcmp(argv[2], "lives") == 0);
    tst_displayloss test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displayloss.moc"
