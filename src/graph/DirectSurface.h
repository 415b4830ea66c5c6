#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace corvalo {

class X11Presenter;

// The device pixels that `logical` covers at `ratio`, within a surface of `deviceSize` device
// pixels: every one it touches. What Qt shows of a paint of `logical` lies within them, as Qt
// rounds each edge to the nearest pixel.
QRect deviceRect(const QRect& logical, double ratio, QSize deviceSize);

// The one child of a widget that draws straight to the X server: on X a native window of its
// own, which the owner puts pixels into through the surface's presenter, past Qt's repaint; Qt's
// paint path, which the owner also provides, draws exposes and resizes. As the owner's only child
// it is the only widget made native for it: Qt makes a native widget's siblings native too.
class DirectSurface : public QWidget {
public:
    using Paint = std::function<void(QPaintEvent*)>;

    // `what` names what the window shows, in the line that tells that the server refused it;
    // `paint` is the owner's paint of Qt's path.
    DirectSurface(QWidget* parent, const char* what, Paint paint);
    ~DirectSurface() override;

    // The presenter of the native window, made the first time it is asked for once the window
    // exists; null off X, before then, for a window whose pixels it does not write, and once it
    // has failed.
    X11Presenter* presenter();
    // The presenter made so far, failed or not; it asks for none.
    X11Presenter* existingPresenter() const { return x11_.get(); }

    // The surface's size in device pixels, and the device pixels a paint of `logical` covers.
    QSize deviceSize() const;
    QRect toDevice(const QRect& logical) const;
    // Whether Qt's paint has put the whole window on the screen at its present size, since the
    // window was made and the presenter last failed. Until then the owner's record of what the
    // screen shows is not to be trusted, and frames go through Qt's paint.
    bool paintedWhole() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropPresenter();

    const char* what_;
    Paint paint_;
    std::unique_ptr<X11Presenter> x11_;
    bool tried_ = false;
    QSize paintedSize_; // the device size Qt last painted whole
};

} // namespace corvalo
