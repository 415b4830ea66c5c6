#pragma once

#include "ui/ColorValue.h"
#include "ui/Twips.h"

#include <optional>

namespace corvalo {

// What the settings window needs of the main window: the operations its option controls apply
// their values through at once, and the main window's placement, which its close writes.
class OptionsTarget {
public:
    virtual void SetTraceVisible(int series, bool visible) = 0;
    virtual void SetTraceColor(int series, ColorValue colour) = 0;
    virtual void SetTraceWidth(int series, int width) = 0;
    virtual void SetGridVisible(bool visible) = 0;
    virtual void SetGridColor(ColorValue colour) = 0;
    virtual void SetGridWidth(int width) = 0;
    virtual void SetPlotBackground(ColorValue colour) = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;
    virtual void SetSamplingPeriod(int milliseconds) = 0;

    // The main window's outer placement while it is visible and neither minimised nor
    // maximised; nothing otherwise, since no other placement is worth keeping. Its left and
    // top are not numbers where the window system tells no positions: those are not written.
    virtual std::optional<TwipRect> normalPlacement() const = 0;

    // Whether the window system lets the main window stay in front of all others.
    virtual bool canStayOnTop() const = 0;
    // Whether the window system tells where windows are; a Wayland compositor tells nobody.
    virtual bool knowsPositions() const { return true; }

protected:
    ~OptionsTarget() = default;
};

} // namespace corvalo
