// The program icon at its small sizes: a desktop computer, monitor on the system unit and
// keyboard in front, in the sixteen colours of the classic colour display. Drawn pixel by pixel
// so every edge is crisp where a pixel is all a detail gets; the larger sizes are drawn by
// DrawnIcon.cpp.

#include "Pictures.h"

#include <QColor>
#include <QList>

#include <array>
#include <cstring>

namespace corvalo::pictures {
namespace {

// Pairs a character of the pixel drawings with an opaque colour. An entry's place in the palette
// matters as much as its key, because the colour table and the index lookup both derive from it.
struct PaletteEntry {
    char key;
    QRgb colour;
};

// '.' is transparent; every other key is one of the sixteen colours.
constexpr std::array kPalette{
    PaletteEntry{'k', 0xFF000000}, PaletteEntry{'m', 0xFF800000}, PaletteEntry{'G', 0xFF008000},
    PaletteEntry{'o', 0xFF808000}, PaletteEntry{'n', 0xFF000080}, PaletteEntry{'p', 0xFF800080},
    PaletteEntry{'t', 0xFF008080}, PaletteEntry{'s', 0xFFC0C0C0}, PaletteEntry{'g', 0xFF808080},
    PaletteEntry{'r', 0xFFFF0000}, PaletteEntry{'l', 0xFF00FF00}, PaletteEntry{'y', 0xFFFFFF00},
    PaletteEntry{'b', 0xFF0000FF}, PaletteEntry{'f', 0xFFFF00FF}, PaletteEntry{'c', 0xFF00FFFF},
    PaletteEntry{'w', 0xFFFFFFFF},
};

// The colour table of the picture: transparent first, then the sixteen colours.
QList<QRgb> colourTable() {
    // This leading entry shifts each palette colour up by one, which is the shift that indexOf
    // adds back. Change one without the other and the pixels take their neighbour's colour.
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    for (const PaletteEntry& entry : kPalette) {
        table.append(entry.colour);
    }
    return table;
}

// Turns a drawing character into its colour table index by a linear search of the palette.
uint indexOf(char key) {
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        // Case counts: 'G' is the dark green at index 3, 'g' the dark grey at index 9.
        if (kPalette[i].key == key) {
            // For example 's' is the eighth entry, so i is 7 and the result 8.
            return static_cast<uint>(i + 1);
        }
    }
    // The dot ends up here, and so does a character without a palette entry: a mistyped key gives
    // a transparent pixel, not an error.
    return 0;
}

// An indexed picture keeps the icon to its sixteen colours in the file as well.
template <std::size_t Size> QImage paintGrid(const std::array<const char*, Size>& rows) {
    // The number of rows is also the width, so a drawing has to be square.
    const int size = static_cast<int>(Size);
    QImage image(size, size, QImage::Format_Indexed8);
    // The table has to be in place before the pixels are set, since setPixel on an indexed image
    // accepts only indices that the table holds.
    image.setColorTable(colourTable());
    // A new QImage holds uninitialised pixels; index 0 makes transparent whatever a short row
    // leaves unwritten.
    image.fill(0);
    for (int y = 0; y < size; ++y) {
        const char* row = rows[static_cast<std::size_t>(y)];
        // An array with fewer strings than its declared size compiles, but its remaining rows are
        // null pointers, which strlen must not be given.
        const int length = static_cast<int>(std::strlen(row));
        // The double bound cuts off a row that is too long and stops at the end of one that is too
        // short.
        for (int x = 0; x < size && x < length; ++x) {
            image.setPixel(x, y, indexOf(row[x]));
        }
    }
    return image;
}

// clang-format off
constexpr std::array<const char*, 32> kIcon32{
    "................................",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    "....kwssssssssssssssssssssgk....",
    "....kwssggggggggggggggggssgk....",
    "....kwssgkkkkkkkkkkkkkkwssgk....",
    "....kwssgkkkkkkkkkkkkkkwssgk....",
    "....kwssgkkkkkkkkkyykkkwssgk....",
    "....kwssgkyykkkkkykkykkwssgk....",
    "....kwssgykkykkkykkkkyywssgk....",
    "....kwssgkkkkyyykkkkkkkwssgk....",
    "....kwssgllkkklllkkklllwssgk....",
    "....kwssgkklllkkklllkkkwssgk....",
    "....kwssgkkkkkkkkkkkkkkwssgk....",
    "....kwssgwwwwwwwwwwwwwwwssgk....",
    "....kwssssssssssssssssssssgk....",
    "....kwsssssssssssssssgslssgk....",
    "....kggggggggggggggggggggggk....",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "..........kggggggggggk..........",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk.",
    ".kwssgggggggggsgggggggggsssssgk.",
    ".kwsskkkkkkkkkskkkkkkkkksslrsgk.",
    ".kwsswwwwwwwwwswwwwwwwwwsssssgk.",
    ".kggggggggggggggggggggggggggggk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "................................",
    "...kkkkkkkkkkkkkkkkkkkkkkkkkk...",
    "..kssgssgssgssgssgssgssgssgssk..",
    "..ksgssgsswwwwwwwwwwwwgssgssgk..",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
};

// Drawn anew, not scaled down: the screen inside its frame is 10 by 6 pixels here.
constexpr std::array<const char*, 24> kIcon24{
    "...kkkkkkkkkkkkkkkkkk...",
    "...kwwwwwwwwwwwwwwwwk...",
    "...kwssssssssssssssgk...",
    "...kwsggggggggggggsgk...",
    "...kwsgkkkkkkkkkkwsgk...",
    "...kwsgkkkkkkyykkwsgk...",
    "...kwsgkyykkykkykwsgk...",
    "...kwsgykkyykkkkywsgk...",
    "...kwsgllkkkkllkkwsgk...",
    "...kwsgkklllllkllwsgk...",
    "...kwsgwwwwwwwwwwwsgk...",
    "...kwsssssssssgslssgk...",
    "...kggggggggggggggggk...",
    "...kkkkkkkkkkkkkkkkkk...",
    ".......kggggggggk.......",
    ".kkkkkkkkkkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwwwwwwwwwk.",
    ".kwsggggggsggggggssssgk.",
    ".kwskkkkkkskkkkkkslrsgk.",
    ".kggggggggggggggggggggk.",
    ".kkkkkkkkkkkkkkkkkkkkkk.",
    "..kkkkkkkkkkkkkkkkkkkk..",
    ".ksgsgsgswwwwwwsgsgsgsk.",
    ".kkkkkkkkkkkkkkkkkkkkkk.",
};

// The screen shrinks to 8 by 5 pixels, and the system unit loses the grey line above its dark
// slots.
constexpr std::array<const char*, 22> kIcon22{
    "...kkkkkkkkkkkkkkkk...",
    "...kwwwwwwwwwwwwwwk...",
    "...kwssssssssssssgk...",
    "...kwsggggggggggsgk...",
    "...kwsgkkkkkyykwsgk...",
    "...kwsgkyykykkywsgk...",
    "...kwsgykkykkkkwsgk...",
    "...kwsgllkkklllwsgk...",
    "...kwsgkklllkkkwsgk...",
    "...kwsgwwwwwwwwwsgk...",
    "...kwsssssssgslssgk...",
    "...kggggggggggggggk...",
    "...kkkkkkkkkkkkkkkk...",
    ".......kggggggk.......",
    ".kkkkkkkkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwwwwwwwk.",
    ".kwskkkkkskkkkkslrsgk.",
    ".kggggggggggggggggggk.",
    ".kkkkkkkkkkkkkkkkkkkk.",
    "..kkkkkkkkkkkkkkkkkk..",
    ".ksgsgsgwwwwwwsgsgsgk.",
    ".kkkkkkkkkkkkkkkkkkkk.",
};

// With 6 by 4 pixels of screen, only the green trace is left, and the system unit takes the full
// width with no transparent margin.
constexpr std::array<const char*, 16> kIcon16{
    "..kkkkkkkkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwskkkkkksgk..",
    "..kwskllkklsgk..",
    "..kwslkkllksgk..",
    "..kwskkkkkksgk..",
    "..kwssssssslgk..",
    "..kggggggggggk..",
    "..kkkkkkkkkkkk..",
    "kkkkkkkkkkkkkkkk",
    "kwwkkkkkkwwwlwgk",
    "kggggggggggggggk",
    "kkkkkkkkkkkkkkkk",
    ".kssgssgssgssgk.",
    ".gsswwwwwwwwssg.",
    "kkkkkkkkkkkkkkkk",
};
// clang-format on

} // namespace

// The sizes drawn by hand come back as indexed images with a 17-entry colour table.
QImage drawIcon(int size) {
    switch (size) {
    case 16:
        return paintGrid(kIcon16);
    case 22:
        return paintGrid(kIcon22);
    case 24:
        return paintGrid(kIcon24);
    case 32:
        return paintGrid(kIcon32);
    // Only exact matches use a grid. A size of 20, for instance, is passed on here and not scaled
    // from the 22 pixel drawing, so a new grid also needs its own case above.
    default:
        return drawLargeIcon(size);
    }
}

} // namespace corvalo::pictures
