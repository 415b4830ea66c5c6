#include "graph/TraceLabels.h"

#include <algorithm>
#include <array>
#include <vector>

namespace corvalo {

namespace {

// A run of labels that touch, each one directly below the one before it.
struct Block {
    double sum = 0; // of the runs' wanted tops, each less the heights above it in the run
    int count = 0;
    double mean() const { return sum / count; }
};

} // namespace

// With each label's top taken less the heights of the shown labels above it, labels clear of
// each other are those whose tops do not fall; the spread is then the nearest non-falling
// sequence, which pooling adjacent blocks that fall finds, clamped to the strip.
void spreadLabels(std::span<StripLabel> labels, double stripHeight) {
    std::vector<StripLabel*> shown;
    for (StripLabel& label : labels)
        if (label.shown)
            shown.push_back(&label);
    if (shown.empty())
        return;
    std::stable_sort(shown.begin(), shown.end(),
                     [](const StripLabel* a, const StripLabel* b) { return a->top < b->top; });

    std::vector<double> above(shown.size());
    double heights = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        above[i] = heights;
        heights += shown[i]->height;
    }

    std::vector<Block> blocks;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        blocks.push_back({shown[i]->top - above[i], 1});
        while (blocks.size() > 1 && blocks[blocks.size() - 2].mean() > blocks.back().mean()) {
            const Block last = blocks.back();
            blocks.pop_back();
            blocks.back().sum += last.sum;
            blocks.back().count += last.count;
        }
    }

    const double lowest = std::max(0.0, stripHeight - heights);
    std::size_t i = 0;
    for (const Block& block : blocks) {
        const double start = std::clamp(block.mean(), 0.0, lowest);
        for (int k = 0; k < block.count; ++k, ++i)
            shown[i]->top = start + above[i];
    }
}

} // namespace corvalo
