#pragma once

#include "ui/ColorValue.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvalo {

// The two modal dialogs the program shows, each behind one seam so that tests can answer
// them without a person.
struct Dialogs {
    // Returns the chosen colour, or nothing when the user cancels.
    std::function<std::optional<ColorValue>(ColorValue initial, QWidget* parent)> pickColour;
    // A message with an OK button only, captioned with the program's name.
    std::function<void(QWidget* parent, const QString& text)> showMessage;

    static Dialogs standard();
};

} // namespace corvalo
