#pragma once

#include "ui/Twips.h"
#include "ui/WindowFrame.h"
#include "ui/WindowSystem.h"

#include <QMargins>
#include <QSize>

class QWidget;

namespace corvalo {

// Where a window belongs, kept through the frames the window system puts around it. The frame
// arrives some time after the window is first shown, and may change later (on maximising, say);
// each would change the window's outer size, so the window is put back where it belongs then.
class KeptPlacement {
public:
    // `room` is how much frame the window's design leaves room for; `system` is read at each
    // call, so that a test may change it.
    KeptPlacement(QWidget& window, const FrameAllowance& room, const WindowSystemTraits& system);

    // The window's outer frame as it is now, in twips. Where the window system tells no
    // positions, left and top are not numbers.
    TwipRect measured() const;

    // Where the normal window belongs: where it was put while a frame that arrived since has
    // not yet put it back there, else where it is.
    TwipRect normal() const;

    // Puts the window there, sized for the frame it has now.
    void place(const TwipRect& placement);

    // Takes where the window is now as where it belongs: the user has moved or sized it.
    void adopt(const TwipRect& placement) { desired_ = placement; }

    // Puts a normal, shown window back where it belongs when its frame is no longer the one it
    // was sized for. True when it did; a hidden, minimised or maximised window waits.
    bool keepThroughFrame();

    // The window system has configured the window to this client size; `exposed` when the
    // window was on the screen already. A size it was not asked for (a tiling window manager's
    // tile) is the size the window keeps: asked for another, such a window manager answers
    // nothing, and the window would be laid out for a size it has not.
    void configured(const QSize& size, bool exposed);

    // Whether the size the window has is the window manager's answer to its mapping rather than
    // one the user gave it: set by a size it was not asked for that comes before the window is
    // on the screen (a tile), cleared once it has the size asked for again (floated, say).
    bool sizedByWindowManager() const { return sizedOnMapping_; }

private:
    bool frameChangedSinceSized() const;

    QWidget& window_;
    FrameAllowance room_;
    const WindowSystemTraits& system_;
    TwipRect desired_;
    QMargins frameWhenSized_;   // the frame the window was last sized for
    QSize clientSizeWhenSized_; // the client size it was given then
    bool sizeImposed_ = false;
    bool sizedOnMapping_ = false;
};

} // namespace corvalo
