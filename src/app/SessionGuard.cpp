#include "app/SessionGuard.h"

#include "app/frmMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace corvalo {

namespace {

constexpr std::array kGuardedSignals{SIGTERM, SIGINT, SIGHUP};

// The handler's end of the socket pair; -1 while no guard exists.
std::atomic<int> signalWriteEnd{-1};
int signalReadEnd = -1;
std::array<struct sigaction, kGuardedSignals.size()> previousActions{};

// Runs in signal context: nothing but one write(), which is async-signal-safe. A full socket
// only means the GUI thread has signals enough to act on already.
extern "C" void onGuardedSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    const int fd = signalWriteEnd.load();
    if (fd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(fd, &byte, 1);
    errno = savedErrno;
}

void installHandlers() {
    struct sigaction action = {};
    action.sa_handler = onGuardedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kGuardedSignals.size(); ++i)
        sigaction(kGuardedSignals[i], &action, &previousActions[i]);
}

void restoreHandlers() {
    for (std::size_t i = 0; i < kGuardedSignals.size(); ++i)
        sigaction(kGuardedSignals[i], &previousActions[i], nullptr);
}

void ignoreGuardedSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signalNumber : kGuardedSignals)
        sigaction(signalNumber, &ignore, nullptr);
}

void drain(int fd) {
    std::array<char, 64> buffer{};
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
}

} // namespace

SessionGuard::SessionGuard(frmMain& main, QObject* parent) : QObject(parent), main_(main) {
    Q_ASSERT(signalWriteEnd.load() < 0);
    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) == 0) {
        signalReadEnd = ends[0];
        signalWriteEnd.store(ends[1]);
        notifier_ = new QSocketNotifier(signalReadEnd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SessionGuard::onSignalReceived);
        installHandlers();
    }
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { main_.saveClosingState(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &SessionGuard::onAboutToQuit);
}

SessionGuard::~SessionGuard() {
    if (notifier_ == nullptr)
        return;
    // Once the main window has closed, the process is ending: a signal that followed the
    // first one would end it by that signal in the middle of what is left, with its status.
    if (main_.isUnloading())
        ignoreGuardedSignals();
    else
        restoreHandlers();
    const int writeEnd = signalWriteEnd.exchange(-1);
    delete notifier_;
    ::close(writeEnd);
    ::close(signalReadEnd);
    signalReadEnd = -1;
}

void SessionGuard::onSignalReceived() {
    drain(signalReadEnd);
    // A signal that comes while the first one's close is running, or after it, finds the
    // window closed already: the saves run once.
    if (main_.isUnloading())
        return;
    main_.close();
}

void SessionGuard::onAboutToQuit() {
    if (!main_.isUnloading())
        main_.saveClosingState();
}

} // namespace corvalo
