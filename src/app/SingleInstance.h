#pragma once

#include "app/DisplayStartup.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;

namespace corvalo {

// Which desktop a copy of the program shows on, as a word fit for a file name: "x11-0" for the
// X display :0 (":0.0" and "unix:0" too), "x11-otherhost-10", "wayland-0". `names.platform` is
// the platform Qt runs on, or as it is asked for ("xcb", "wayland;xcb", "offscreen:size=..."),
// or empty where Qt chooses. Empty where the platform has no desktop to share
// (offscreen, minimal, ...): copies there never meet.
QString instanceDesktop(const DisplayNames& names);

// "corvalo-1000-x11-0": one name per user and desktop. Empty for an empty desktop.
QString instanceSocketName(unsigned int userId, const QString& desktop);

// Where the socket lives, made private on first use: in the user's runtime folder where that
// is a folder of the user's that nobody else may write into and the socket's path fits; else
// in a folder of the user's own, mode 0700, in the temporary folder. A file that another user
// can make or replace is never used: where that folder is not the user's either, the path is
// empty and the copies do not meet.
QString instanceSocketPath(const QString& runtimeFolder, const QString& tempFolder,
                           const QString& socketName);

// One running copy per user and desktop. The first copy serves a local socket; a later one
// asks it to come to the front and ends. A socket left by a copy that died answers nothing and
// is replaced; one held by another user is never trusted nor touched, nor is a lock or socket
// path that is not a file of this user's of the right kind: this copy then runs alone.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Forwarded, // a running copy answered: this one has nothing to do
        Serving,   // this is the running copy now
        Alone,     // no copy answered and the socket could not be served: run anyway
    };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Asks a running copy to come to the front, waiting at most `answerWithin` for its
    // answer; serves in its place when none answers. Runs an event loop of its own while it
    // waits, so call it before any window exists.
    Outcome start(std::chrono::milliseconds answerWithin = std::chrono::seconds(3));

signals:
    // Another copy started and asks this one to come to the front.
    void activationRequested();

private:
    enum class Answer { Answered, Silent, Stranger };
    Answer askRunningCopy(std::chrono::milliseconds answerWithin);
    bool serve();
    void onNewConnection();
    void readRequest(QLocalSocket* socket);
    void keepListening();
    void checkBeforeSleeping();

    QString path_;
    QLocalServer* server_ = nullptr;
    QList<QLocalSocket*> peers_; // heard now, oldest first
    QTimer* listeningCheck_ = nullptr;
    QElapsedTimer sinceListeningCheck_;
};

// Brings a shown window to the front and gives it the focus, out of the task bar if it was
// minimised there, keeping it maximised if it was, from the event loop once the X server
// answers. A window still hidden is left alone: it shows by itself when start-up is done.
void bringToFront(QWidget& window);

} // namespace corvalo
