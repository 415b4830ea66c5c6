#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace corvalo {

class X11Presenter;

// The one child of a widget that draws straight to the X server: on X a native window of its
// own, which the owner puts pixels into through the surface's presenter, past Qt's repaint; Qt's
// paint path, which the owner also provides, draws exposes and resizes. As the owner's only child
// it is the only widget made native for it: Qt makes a native widget's siblings native too.
class DirectSurface : public QWidget {
public:
    struct Owner {
        std::function<void(QPaintEvent*)> paint;
        // What the window shows is no longer known to the owner: the window is a new one, or
        // the presenter failed and is gone.
        std::function<void()> forgetScreen;
    };

    // `what` names what the window shows, in the line that tells that the server refused it.
    DirectSurface(QWidget* parent, const char* what, Owner owner);
    ~DirectSurface() override;

    // The presenter of the native window, made the first time it is asked for once the window
    // exists; null off X, before then, for a window whose pixels it does not write, and once it
    // has failed.
    X11Presenter* presenter();
    // The presenter made so far, failed or not; it asks for none.
    X11Presenter* existingPresenter() const { return x11_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropPresenter();

    const char* what_;
    Owner owner_;
    std::unique_ptr<X11Presenter> x11_;
    bool tried_ = false;
};

} // namespace corvalo
