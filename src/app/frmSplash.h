#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace corvalo {

class frmMain;

// Shows the product picture while the program starts, then hands over to the main window:
// the first tick shows the main window, the next closes the splash for good.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit frmSplash(frmMain& main);

    QTimer Timer1;

public slots:
    void Timer1_Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<frmMain> main_;
    QPixmap picture_;
    qreal pictureRatio_ = 0; // the device pixel ratio picture_ was chosen for
};

} // namespace corvalo
