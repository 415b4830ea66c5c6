#include "app/frmSplash.h"

#include "app/frmMain.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace corvalo {

namespace {

constexpr double kClientWidth = 5985;
constexpr double kClientHeight = 4125;

} // namespace

frmSplash::frmSplash(frmMain& main)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), main_(main),
      picture_(QStringLiteral(":/pictures/splash.png")) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::SizeAllCursor);
    setFixedSize(twips::sizeToPixels(kClientWidth, kClientHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
}

void frmSplash::Timer1_Timer() {
    if (main_.isVisible()) {
        Timer1.stop();
        close();
        return;
    }
    main_.show();
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace corvalo
