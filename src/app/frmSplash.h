#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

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

public:
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<frmMain> main_;
    QLabel* picture_ = nullptr;
};

} // namespace corvalo
