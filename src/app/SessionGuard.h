#pragma once

#include <QObject>

class QSocketNotifier;

namespace corvalo {

class frmMain;

// Makes the other ways a session ends keep what closing the main window keeps. SIGTERM, SIGINT
// and SIGHUP close the main window through its ordinary close path, on the GUI thread; the
// desktop's log-out (commitDataRequest) and the application quitting otherwise (aboutToQuit)
// write what closing writes without ending anything. One guard at a time: the signal handlers
// are process-wide, and the destructor puts back the ones it found, or, once the main window
// has closed, leaves those signals ignored for the rest of the process.
class SessionGuard : public QObject {
    Q_OBJECT
public:
    explicit SessionGuard(frmMain& main, QObject* parent = nullptr);
    ~SessionGuard() override;
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

private:
    void onSignalReceived();
    void onAboutToQuit();

    frmMain& main_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace corvalo
