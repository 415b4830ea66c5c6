#include "graph/BitPlanes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace corvalo {

namespace {

constexpr std::uint32_t kPixelBits = 0xFFFFFF;

bool isUnitOrPad(int bits) {
    return bits == 8 || bits == 16 || bits == 32;
}

// A byte with its bits in the other order.
std::uint8_t reversed(std::uint8_t b) {
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

} // namespace

// Rows packed with their leftmost pixel in bit 0 of byte 0, the form Xvfb and Xorg take on
// x86, turned into the server's: each unit's bits run the other way when its leftmost pixel
// is the most significant bit, and the unit's bytes are stored in the byte order, so they are
// swapped where that order is not the bit order.
void toServerOrder(std::uint8_t* out, int bytes, const BitmapFormat& format) {
    if (!format.leastBitFirst)
        for (int i = 0; i < bytes; ++i)
            out[i] = reversed(out[i]);
    const int unitBytes = format.scanlineUnit / 8;
    if (unitBytes > 1 && format.leastBitFirst != format.leastByteFirst)
        for (int i = 0; i + unitBytes <= bytes; i += unitBytes)
            std::reverse(out + i, out + i + unitBytes);
}

bool appendRuns(const std::uint8_t* packed, int rowBytes, int width, int rows, std::size_t most,
                std::vector<QRect>& out) {
    const auto rowAt = [&](int y) { return packed + std::size_t(rowBytes) * std::size_t(y); };
    const auto size = static_cast<std::size_t>(rowBytes);
    int top = 0;
    for (int y = 1; y <= rows; ++y) {
        if (y < rows && std::memcmp(rowAt(y), rowAt(top), size) == 0)
            continue;
        // The runs of the row, 64 pixels a word: a run open at a word's end goes on into the
        // next word.
        const std::uint8_t* row = rowAt(top);
        int open = -1;
        const auto close = [&](int end) {
            if (out.size() == most)
                return false;
            out.emplace_back(open, top, end - open, y - top);
            open = -1;
            return true;
        };
        for (int b = 0; b < rowBytes; b += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, row + b, static_cast<std::size_t>(std::min(8, rowBytes - b)));
            const int base = b * 8;
            for (int at = 0; at < 64;) {
                const std::uint64_t rest = word >> at;
                if (open < 0) {
                    if (!rest)
                        break;
                    at += std::countr_zero(rest);
                    open = base + at;
                    continue;
                }
                const int ones = std::countr_zero(~rest);
                if (at + ones >= 64)
                    break;
                at += ones;
                if (!close(base + at))
                    return false;
            }
        }
        if (open >= 0 && !close(std::min(width, rowBytes * 8)))
            return false;
        top = y;
    }
    return true;
}

QRect bytesHolding(const std::uint8_t* packed, int rowBytes, int rows) {
    int top = -1, bottom = -1, left = rowBytes, right = -1;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = packed + std::size_t(rowBytes) * std::size_t(y);
        int first = 0;
        for (std::uint64_t word = 0; first + 8 <= rowBytes; first += 8) {
            std::memcpy(&word, row + first, 8);
            if (word)
                break;
        }
        while (first < rowBytes && !row[first])
            ++first;
        if (first == rowBytes)
            continue;
        int last = rowBytes - 1;
        while (!row[last])
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isWritable(const BitmapFormat& format) {
    return isUnitOrPad(format.scanlineUnit) && isUnitOrPad(format.scanlinePad) &&
           format.scanlinePad >= format.scanlineUnit;
}

int bitmapRowBytes(int width, const BitmapFormat& format) {
    const int pad = format.scanlinePad;
    return (width + pad - 1) / pad * (pad / 8);
}

bool layersPay(std::int64_t pixels) {
    // On Xvfb a frame of a moving graph as layers cost the client and the server together
    // about as much as its 32-bit pixels at 9,000 pixels (the default plot's frames), a fifth
    // less at 23,000 and a third less from 150,000 on.
    constexpr std::int64_t kLayersFrom = 16 * 1024;
    return pixels >= kLayersFrom;
}

std::uint8_t packLayers(const QImage& frame, const QRect& rect, const BitmapFormat& format,
                        std::uint8_t* out) {
    const int width = rect.width(), rows = rect.height();
    const auto bytes = static_cast<std::size_t>(bitmapRowBytes(width, format));
    const std::size_t planeBytes = bytes * static_cast<std::size_t>(rows);
    const auto stride = static_cast<std::size_t>(frame.bytesPerLine());
    const std::uint8_t* row =
        frame.constBits() + stride * std::size_t(rect.top()) + std::size_t(rect.left());
    std::array<int, kLayerBits> seen{};
    static_assert(kLayerBits == 5);
#ifdef __SSE2__
    // Each block of sixteen pixels is read once for all the layers. A row's last block is
    // read whole where the frame's memory goes on past it, its pixels past the row dropped
    // from the masks; at the frame's very end it is read through a copy.
    const std::uint8_t* end = frame.constBits() + frame.sizeInBytes();
    // Written out for each layer: a loop over them costs more than the packing.
    int seen0 = 0, seen1 = 0, seen2 = 0, seen3 = 0, seen4 = 0;
    const auto put16 = [](std::uint8_t* to, int mask) {
        to[0] = static_cast<std::uint8_t>(mask);
        to[1] = static_cast<std::uint8_t>(mask >> 8);
    };
    const auto pack16 = [&](const std::uint8_t* from, std::uint8_t* to, int keep) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int m0 = _mm_movemask_epi8(_mm_slli_epi16(pixels, 7)) & keep;
        const int m1 = _mm_movemask_epi8(_mm_slli_epi16(pixels, 6)) & keep;
        const int m2 = _mm_movemask_epi8(_mm_slli_epi16(pixels, 5)) & keep;
        const int m3 = _mm_movemask_epi8(_mm_slli_epi16(pixels, 4)) & keep;
        const int m4 = _mm_movemask_epi8(_mm_slli_epi16(pixels, 3)) & keep;
        put16(to, m0);
        put16(to + planeBytes, m1);
        put16(to + 2 * planeBytes, m2);
        put16(to + 3 * planeBytes, m3);
        put16(to + 4 * planeBytes, m4);
        seen0 |= m0;
        seen1 |= m1;
        seen2 |= m2;
        seen3 |= m3;
        seen4 |= m4;
    };
#endif
    for (int y = 0; y < rows; ++y, row += stride, out += bytes) {
        std::size_t x = 0;
#ifdef __SSE2__
        for (; x + 16 <= std::size_t(width); x += 16)
            pack16(row + x, out + x / 8, 0xFFFF);
        if (x < std::size_t(width) && x / 8 + 2 <= bytes) {
            const int keep = (1 << (width - int(x))) - 1;
            if (row + x + 16 <= end) {
                pack16(row + x, out + x / 8, keep);
            } else {
                alignas(16) std::uint8_t last[16] = {};
                std::memcpy(last, row + x, std::size_t(width) - x);
                pack16(last, out + x / 8, keep);
            }
            x += 16;
        }
#endif
        // x lies on a byte here: the rest of each plane's row, padding included, is cleared
        // and then set bit by bit.
        if (const std::size_t rest = bytes - x / 8; rest > 0) {
            for (int layer = 0; layer < kLayerBits; ++layer) {
                std::uint8_t* padding = out + planeBytes * std::size_t(layer) + x / 8;
                if (rest == 2)
                    padding[0] = padding[1] = 0;
                else
                    std::memset(padding, 0, rest);
            }
        }
        for (; x < std::size_t(width); ++x)
            for (int layer = 0; layer < kLayerBits; ++layer)
                if (row[x] & (1u << layer)) {
                    out[planeBytes * std::size_t(layer) + x / 8] |=
                        static_cast<std::uint8_t>(1u << (x % 8));
                    seen[std::size_t(layer)] = 1;
                }
    }
#ifdef __SSE2__
    seen = {seen0 | seen[0], seen1 | seen[1], seen2 | seen[2], seen3 | seen[3], seen4 | seen[4]};
#endif
    std::uint8_t layers = 0;
    for (int layer = 0; layer < kLayerBits; ++layer)
        if (seen[std::size_t(layer)])
            layers = static_cast<std::uint8_t>(layers | 1u << layer);
    return layers;
}

std::optional<LayerColours> layerColoursFor(const ColourTable& table) {
    const auto at = [&table](int i) { return table[static_cast<std::size_t>(i)] & kPixelBits; };
    LayerColours layers;
    layers.background = at(0);
    layers.grid = at(compact::kGrid);
    layers.border = at(compact::kBorder);
    // What a trace adds over the background and over the grid: OR-ing both over either base
    // gives the table's entry, when the table is an OR at all.
    for (int s = 0; s < kSeriesCount; ++s) {
        const int bit = compact::traceBit(s);
        layers.traces[static_cast<std::size_t>(s)] =
            (at(bit) & ~layers.background) | (at(compact::kGrid | bit) & ~layers.grid);
    }
    for (int i = 0; i < compact::kColours; ++i) {
        std::uint32_t drawn = layers.border;
        if (!(i & compact::kBorder)) {
            drawn = i & compact::kGrid ? layers.grid : layers.background;
            for (int s = 0; s < kSeriesCount; ++s)
                if (i & compact::traceBit(s))
                    drawn |= layers.traces[static_cast<std::size_t>(s)];
        }
        if (at(i) != drawn)
            return std::nullopt;
    }
    return layers;
}

} // namespace corvalo
