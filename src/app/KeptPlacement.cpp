#include "app/KeptPlacement.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace corvalo {

KeptPlacement::KeptPlacement(QWidget& window, const FrameAllowance& room,
                             const WindowSystemTraits& system)
    : window_(window), room_(room), system_(system) {}

TwipRect KeptPlacement::measured() const {
    TwipRect outer = outerTwips(window_, room_);
    if (!system_.knowsPositions)
        outer.left = outer.top = std::numeric_limits<double>::quiet_NaN();
    return outer;
}

// A window the window system has given a size of its own (a tiling window manager's tile, say)
// is not sized again against it: it is laid out for the size it was given.
bool KeptPlacement::frameChangedSinceSized() const {
    const bool normal = window_.isVisible() && !window_.isMinimized() && !window_.isMaximized();
    return normal && frameMargins(window_) != frameWhenSized_ &&
           window_.size() == clientSizeWhenSized_;
}

TwipRect KeptPlacement::normal() const {
    if (!frameChangedSinceSized())
        return measured();
    // As the window will measure once put back: on whole pixels, its outer size whatever the
    // frame.
    TwipRect kept = twips::fromPixels(twips::toPixels(desired_));
    if (!system_.knowsPositions)
        kept.left = kept.top = std::numeric_limits<double>::quiet_NaN();
    return kept;
}

void KeptPlacement::place(const TwipRect& placement) {
    desired_ = placement;
    frameWhenSized_ = frameMargins(window_);
    if (system_.knowsPositions && std::isfinite(placement.left) && std::isfinite(placement.top))
        moveFrameTo(window_, twips::toPixels(placement.left, placement.top));
    if (sizeImposed_ && window_.isVisible())
        return;
    setOuterSize(window_, placement.width, placement.height, false, room_);
    clientSizeWhenSized_ = window_.size();
}

// Nobody but the window manager can size a window before it is on the screen; what it gives
// then is no choice of the user's, and replacing the stored size with it would bring the tile
// back, screen-sized, under a window manager that lets the window have its own size.
void KeptPlacement::configured(const QSize& size, bool exposed) {
    sizeImposed_ = size != clientSizeWhenSized_;
    if (!exposed)
        sizedOnMapping_ = sizeImposed_;
    else if (!sizeImposed_)
        sizedOnMapping_ = false;
}

bool KeptPlacement::keepThroughFrame() {
    if (!frameChangedSinceSized())
        return false;
    place(desired_);
    return true;
}

} // namespace corvalo
