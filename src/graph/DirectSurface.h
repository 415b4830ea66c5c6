#pragma once

#include <QWidget>

#include <functional>

namespace corvalo {

// The one child of a widget that draws straight to the X server: on X a native window of its
// own, which the owner puts pixels into past Qt's repaint, and paints through Qt's paint path
// for exposes and resizes. As the owner's only child it is the only widget made native for it:
// Qt makes a native widget's siblings native too.
class DirectSurface : public QWidget {
public:
    struct Owner {
        std::function<void(QPaintEvent*)> paint;
        std::function<void()> windowChanged; // a new native window: frames go to it afresh
    };

    DirectSurface(QWidget* parent, Owner owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Owner owner_;
};

} // namespace corvalo
