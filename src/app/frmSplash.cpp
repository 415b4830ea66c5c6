#include "app/frmSplash.h"

#include "app/frmMain.h"
#include "resources/Resources.h"
#include "ui/Controls.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace corvalo {

namespace {

constexpr double kClientWidth = 5985;
constexpr double kClientHeight = 4125;
const QString kPicture = QStringLiteral("splash");

} // namespace

frmSplash::frmSplash(frmMain& main)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), main_(&main) {
    setAttribute(Qt::WA_DeleteOnClose);
    keepLeftToRight(this);
    setCursor(Qt::SizeAllCursor);
    // The picture is drawn unscaled; a client area rounded a pixel short would cut off its frame.
    setFixedSize(twips::sizeToPixels(kClientWidth, kClientHeight)
                     .expandedTo(pictureFor(kPicture, 1).size()));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The picture fills the window from its top-left corner, drawn for the ratio of the screen
    // the window is on, wherever it goes.
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setGeometry(rect());
    showPicture(picture_, kPicture);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    clearCaption(*this);

    // The splash is a window of its own, not a child of the main window; it must not tick
    // on once the window it hands over to is gone.
    connect(&main, &QObject::destroyed, this, [this] {
        Timer1.stop();
        hide();
        deleteLater();
    });

    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
}

void frmSplash::Timer1_Timer() {
    if (!main_ || main_->isVisible()) {
        Timer1.stop();
        close();
        return;
    }
    main_->show();
}

// Closed by the window system before the hand-over (a close shortcut reaches even a window
// without title bar): the main window must not stay hidden with nothing left on the screen.
void frmSplash::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    if (main_ && !main_->isVisible())
        main_->show();
    QWidget::closeEvent(event);
}

} // namespace corvalo
