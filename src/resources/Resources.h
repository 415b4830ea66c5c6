#pragma once

#include <QIcon>

#include <array>

namespace corvalo {

// Registers the compiled-in pictures. They live in a static library, whose resources are not
// registered by themselves; every program that shows a window calls this once first.
void initResources();

// The sizes the program icon is drawn at, each on its own (":/pictures/icon-<size>.png"). The
// desktop's icon theme gets the same pictures.
inline constexpr std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The program icon with every drawn size, for the windows' title bars and task bars.
QIcon programIcon();

} // namespace corvalo
