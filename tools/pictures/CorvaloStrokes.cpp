// The brush movements of the word Corvalo. Design space: baseline at y = 0, small letters
// reach y = -60, the capital and the l about -135; x grows to the right. The lean is added
// later, so the letters are placed upright here.

#include "Lettering.h"

namespace corvalo::pictures {

std::vector<BrushStroke> corvaloStrokes() {
    constexpr bool open = true; // the stroke ends in the open and may run dry
    // clang-format off
    return {
        // C: a hooked start at the top right, then one sweep down the left side.
        {0, 23.0, 6.4, {{70, -108}, {82, -122}, {76, -134}, {56, -136}, {32, -122}, {12, -92},
                        {2, -55}, {6, -22}, {24, -2}, {52, 4}, {80, -6}, {98, -24}}, open},
        // o, against the clock from its top right, and the join on into the r
        {1, 18.9, 5.6, {{142, -56}, {126, -62}, {108, -50}, {100, -26}, {106, -4}, {124, 2},
                        {142, -12}, {148, -36}, {142, -56}, {128, -60}}},
        {1, 10.8, 4.8, {{132, -58}, {150, -52}, {166, -56}, {174, -62}}},
        // r: stem with a small turn at its foot, then the shoulder
        {2, 18.9, 5.6, {{172, -60}, {176, -64}, {178, -40}, {177, -6}, {179, 0}, {184, -1}}},
        {2, 16.2, 4.8, {{178, -30}, {184, -52}, {196, -62}, {210, -60}, {216, -50}}, open},
        // v
        {3, 18.9, 5.6, {{224, -58}, {230, -62}, {238, -36}, {243, -12}, {248, -1}, {254, -2},
                        {259, -16}, {264, -52}, {272, -62}, {282, -60}}, open},
        // a: bowl, then the stem running on into the l
        {4, 18.9, 5.6, {{326, -52}, {312, -62}, {296, -52}, {288, -28}, {292, -4}, {306, 0},
                        {320, -14}, {328, -40}, {330, -60}}},
        {4, 18.9, 5.6, {{332, -62}, {330, -30}, {330, -8}, {338, 2}, {350, -4}, {358, -16}}},
        // l: a looped upstroke, then down to a short upturn
        {5, 18.9, 5.6, {{356, -14}, {370, -50}, {382, -100}, {384, -128}, {376, -138},
                        {366, -126}, {362, -90}, {360, -40}, {362, -8}, {370, 1}, {380, -2},
                        {386, -10}}},
        // o, closing with a flick to the right
        {6, 18.9, 5.6, {{424, -56}, {408, -62}, {394, -50}, {388, -26}, {394, -4}, {410, 2},
                        {428, -12}, {434, -36}, {428, -56}, {414, -60}, {428, -60}, {444, -66},
                        {456, -74}}, open},
    };
    // clang-format on
}

} // namespace corvalo::pictures
