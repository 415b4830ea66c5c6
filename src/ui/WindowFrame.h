#pragma once

#include "ui/Twips.h"

#include <QMargins>
#include <QObject>

class QWidget;

// The frames the window system draws around the program's windows. Outer sizes and
// placements are measured on the frame, but a window only learns its frame once the window
// system has framed it, some time after it is first shown.
namespace corvalo {

// The frame around `window`'s client area in pixels: its own once it is framed; before that,
// the frame last seen in this run on a window of the same kind (a tool window's frame differs
// from a main window's), else none.
QMargins frameMargins(const QWidget& window);

// The window's outer frame on the screen in twips, its frame taken as frameMargins() gives it.
TwipRect outerTwips(const QWidget& window);

// Gives a window an outer size in twips; `fixed` also keeps the user from resizing it.
void setOuterSize(QWidget& window, double width, double height, bool fixed);

// Tells when the frame around a window appears or changes. A window sized before the window
// system framed it then needs its client area sized again to keep its outer size.
class FrameWatcher : public QObject {
    Q_OBJECT
public:
    explicit FrameWatcher(QWidget& window);

    // Looks at the window's frame now, and emits frameChanged() when it is not what it was at
    // the last look. True when it changed.
    bool check();

signals:
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QMargins seen_;
};

} // namespace corvalo
