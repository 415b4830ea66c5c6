#pragma once

#include <span>

namespace corvalo {

// One name label in the label strip, all in pixels of the strip.
struct StripLabel {
    double top = 0;    // where the label wants to be; where it goes, once spread
    double height = 0; // its height
    bool shown = true; // a hidden label takes no room and keeps its place
};

// Moves the shown labels apart so that none covers another and every one lies inside a strip
// of `stripHeight`, by the least distance that does it (least squares): labels that keep
// clear of each other stay exactly where they want to be; two that overlap move apart by half
// the overlap each; the order of the labels from the top stays the order they want. Labels
// that together are taller than the strip are packed from its top.
void spreadLabels(std::span<StripLabel> labels, double stripHeight);

} // namespace corvalo
