/*
 * Reduces a picture to a small palette. The distinct colours are counted, and the box with the
 * widest spread is split again and again until there are enough boxes; each box's mean becomes a
 * palette entry, and each pixel takes the entry nearest to it. Work is done on distinct colours
 * with their pixel counts, not on single pixels. The picture must have at least one pixel, since
 * the means divide by the count.
 */
#include "Quantize.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace corvalo::pictures {
namespace {

struct ColourCount {
    QRgb colour;
    long long count;
};

using Box = std::vector<ColourCount>;

int channel(QRgb colour, int which) {
    return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour);
}

// The channel along which the box's colours spread most, and how far.
std::pair<int, int> widestChannel(const Box& box) {
    int best = 0;
    // Starting below zero lets red win even in a box without any spread; on a tie the earlier
    // channel stays.
    int bestSpread = -1;
    for (int which = 0; which < 3; ++which) {
        const auto [lo, hi] = std::minmax_element(
            box.begin(), box.end(), [which](const ColourCount& a, const ColourCount& b) {
                return channel(a.colour, which) < channel(b.colour, which);
            });
        const int spread = channel(hi->colour, which) - channel(lo->colour, which);
        if (spread > bestSpread) {
            best = which;
            bestSpread = spread;
        }
    }
    return {best, bestSpread};
}

// Splits the box at the pixel median of its widest channel.
std::pair<Box, Box> split(Box box) {
    // The box must hold at least two colours, which medianCut checks before it calls.
    const int which = widestChannel(box).first;
    std::sort(box.begin(), box.end(), [which](const ColourCount& a, const ColourCount& b) {
        return channel(a.colour, which) < channel(b.colour, which);
    });
    long long total = 0;
    for (const ColourCount& entry : box) {
        total += entry.count;
    }
    long long seen = 0;
    // The cut stays between 1 and size - 1, so neither half is ever empty. Counts 5, 1, 1, 1 cut
    // after the first colour, as it alone passes half of 8; counts 1, 1, 1, 5 cut after the third.
    std::size_t cut = 1;
    while (cut < box.size() - 1 && seen + box[cut - 1].count < total / 2) {
        seen += box[cut - 1].count;
        ++cut;
    }
    return {Box(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(cut)),
            Box(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end())};
}

// Each colour weighs as much as its pixels, and the mean is cut to a whole number.
QRgb meanColour(const Box& box) {
    std::array<long long, 3> sum{};
    long long total = 0;
    for (const ColourCount& entry : box) {
        for (int which = 0; which < 3; ++which) {
            sum[static_cast<std::size_t>(which)] += channel(entry.colour, which) * entry.count;
        }
        total += entry.count;
    }
    return qRgb(static_cast<int>(sum[0] / total), static_cast<int>(sum[1] / total),
                static_cast<int>(sum[2] / total));
}

Box histogram(const QImage& image) {
    std::map<QRgb, long long> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque so that colours differing only in it count as one;
            // withFewColours masks the same way.
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    Box all;
    for (const auto& [colour, count] : counts) {
        all.push_back({colour, count});
    }
    return all;
}

QList<QRgb> medianCut(Box all, int colours) {
    std::vector<Box> boxes{std::move(all)};
    while (static_cast<int>(boxes.size()) < colours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            // A box of one colour ranks below all that can be split. If such a box still comes out
            // widest, none can be split, and the palette stays shorter than asked for.
            return (a.size() > 1 ? widestChannel(a).second : -1) <
                   (b.size() > 1 ? widestChannel(b).second : -1);
        });
        if (widest->size() < 2) {
            break;
        }
        auto [low, high] = split(std::move(*widest));
        *widest = std::move(low);
        // The low half must be back in place before this, because push_back may move the boxes and
        // leave `widest` dangling.
        boxes.push_back(std::move(high));
    }
    QList<QRgb> palette;
    for (const Box& box : boxes) {
        palette.append(meanColour(box));
    }
    return palette;
}

int nearest(const QList<QRgb>& palette, QRgb colour) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(colour);
        const int dg = qGreen(palette[i]) - qGreen(colour);
        const int db = qBlue(palette[i]) - qBlue(colour);
        // A difference counts most in green and least in blue: 10 steps cost 400 in green, 300 in
        // red and 200 in blue. Equal distances keep the earlier entry.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QImage withFewColours(const QImage& image, int colours) {
    const QList<QRgb> palette = medianCut(histogram(image), colours);
    // A pixel here is one byte, an index into the palette, so `colours` must not exceed 256.
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    // Remembers the entry for each colour, so the palette is searched once per distinct colour
    // instead of once per pixel.
    std::map<QRgb, int> chosen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xFF000000u;
            auto found = chosen.find(colour);
            if (found == chosen.end()) {
                found = chosen.emplace(colour, nearest(palette, colour)).first;
            }
            indexed.setPixel(x, y, static_cast<uint>(found->second));
        }
    }
    return indexed;
}

} // namespace corvalo::pictures
