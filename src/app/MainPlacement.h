#pragma once

#include "app/KeptPlacement.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"
#include "ui/WindowSystem.h"

#include <QTimer>

#include <functional>
#include <optional>

class QSize;
class QWidget;
class QWindow;

namespace corvalo {

class SettingsStore;

// The main window's placement: restored from the store, kept through the frames the window
// system puts around the window, and saved back when the user has moved or sized it.
class MainPlacement {
public:
    // `allowance` is how much frame the window's design leaves room for; `system` is read at
    // each call, so that a test may change it. `layOut` lays the window out for the outer size
    // it has now.
    MainPlacement(QWidget& window, SettingsStore& store, const FrameAllowance& allowance,
                  const WindowSystemTraits& system, std::function<void()> layOut);

    // Outer placement in twips, measured on the window frame. Where the window system tells no
    // positions, left and top are not numbers.
    TwipRect measured() const { return kept_.measured(); }
    void place(const TwipRect& placement);
    // Where the normal, shown window belongs; none while it is hidden, minimised or maximised,
    // or sized by the window manager as it mapped it.
    std::optional<TwipRect> normal() const;

    // Gives the window the stored placement, or the first-run one where the stored one would
    // leave it out of reach, and keeps its title bar on a screen.
    void restore();
    // Writes the placement where it differs from the stored one, once the window is normal and
    // shown and any frame that arrived since has put it back where it belongs.
    void saveIfChanged();
    // Saves on the sampling tick only where something since the last look can have changed it.
    void saveIfLookDue();

    // The window moved or was resized: the placement is saved from the event loop, once the
    // move or resize is done with.
    void changed();
    // The window was shown, or its state changed: the next look sees to its placement.
    void lookDue() { lookDue_ = true; }
    // The window system has configured the window to this client size; `exposed` when the
    // window was on the screen already.
    void configured(const QSize& size, bool exposed) { kept_.configured(size, exposed); }
    // A frame arrived or changed around the window.
    void frameChanged();
    // Puts a normal, shown window back where it belongs when its frame is no longer the one it
    // was sized for, and lays it out again. True when it did.
    bool keepThroughFrame();

    // The focus moved to `now`; `nowIsToolWindow` when that is the settings or help window.
    // True when the move activates the main window in a way that restores its placement: the
    // first showing, and a return from the settings or help window. Coming back from another
    // program, or from a message box, leaves the window where the user has it.
    bool activates(const QWindow* now, bool nowIsToolWindow);

private:
    bool isTheUsers() const;

    QWidget& window_;
    SettingsStore& store_;
    const WindowSystemTraits& system_;
    std::function<void()> layOut_;
    // Where the window belongs: the placement last restored or saved.
    KeptPlacement kept_;
    QTimer save_;
    bool lookDue_ = true; // set by what can change the placement, cleared by a look at it
    bool focusWasToolWindow_ = false;
    bool activatedOnce_ = false;
};

// Whether a window is shown, neither minimised nor maximised.
bool isNormalAndVisible(const QWidget& window);

} // namespace corvalo
