#pragma once

#include "graph/CompactFrame.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvalo {

// A compact frame sent as 1-bit images, one a layer: the grid over the background, each trace
// ORed over that, the border over everything. A moving graph's bands hold a few colours, and
// a bit a pixel for each layer that shows in them costs the connection and the X server a
// fraction of 32 bits a pixel.

// How the X server lays out the rows of a 1-bit image, as its connection setup says.
struct BitmapFormat {
    int scanlineUnit = 32;      // bits in a unit; the bits of a unit run in bit order
    int scanlinePad = 32;       // a row is padded to a multiple of this many bits
    bool leastBitFirst = true;  // the leftmost pixel of a unit is its least significant bit
    bool leastByteFirst = true; // a unit's bytes are stored least significant first
    bool operator==(const BitmapFormat&) const = default;
};

// Whether rows can be written in that form (units and padding of 8, 16 or 32 bits).
bool isWritable(const BitmapFormat& format);
// The bytes of a row of `width` pixels, padding included.
int bitmapRowBytes(int width, const BitmapFormat& format);

// The layers of a compact pixel, one a bit from the lowest: the grid, the traces, the border.
constexpr int kLayerBits = 2 + kSeriesCount;
static_assert(compact::kBorder == 1 << (kLayerBits - 1));

// Packs every layer's bit of the compact pixels of `rect` (inside the frame) at once, a bit a
// pixel with the leftmost in bit 0 of byte 0, each row padded as `format` says and the padding
// cleared: a plane of bitmapRowBytes(width) bytes a row for each layer, one after another at
// `out`. Returns the layers that show in the rectangle.
std::uint8_t packLayers(const QImage& compactFrame, const QRect& rect, const BitmapFormat& format,
                        std::uint8_t* out);

// Puts packed bytes whose leftmost pixel is bit 0 of byte 0 into the server's order; `bytes`
// is a whole number of the format's units.
void toServerOrder(std::uint8_t* bytes, int count, const BitmapFormat& format);

// Appends the rectangles that cover exactly the set bits of `rows` packed rows, `rowBytes`
// apart, of `width` pixels each (leftmost pixel in bit 0 of byte 0, padding clear), in the
// rows' own coordinates: one a run of set bits, alike rows one after another sharing theirs,
// as a grid's columns and a border's sides do. False, with what was appended, once
// `out` would hold more than `most` rectangles.
bool appendRuns(const std::uint8_t* packed, int rowBytes, int width, int rows, std::size_t most,
                std::vector<QRect>& out);
// The bytes and rows of packed rows that hold a set bit: x and width in bytes, y and height in
// rows; empty when none does.
QRect bytesHolding(const std::uint8_t* packed, int rowBytes, int rows);

// Whether a frame that changes `pixels` pixels costs the client and the X server less as
// layers than as 32-bit pixels. The layers save a few nanoseconds a pixel on the connection
// and cost the server some requests and context changes a frame more: a small frame is
// cheaper copied as it is.
bool layersPay(std::int64_t pixels);

// The pixel values of the layers, 24 bits each: the base layer writes `grid` where the grid
// bit is set and `background` elsewhere, a trace's layer ORs its value where its bit is set,
// and the border replaces whatever lies under its bit.
struct LayerColours {
    std::uint32_t background = 0, grid = 0, border = 0;
    std::array<std::uint32_t, kSeriesCount> traces{};
    bool operator==(const LayerColours&) const = default;
};

// The layers that draw exactly what the table does, worked out from the table alone; nothing
// when some entry is not the base with the traces' values ORed over it, or the border entries
// differ: such a table goes out as 32-bit pixels.
std::optional<LayerColours> layerColoursFor(const ColourTable& table);

} // namespace corvalo
