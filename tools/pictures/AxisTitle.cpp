// The percent axis title is only 11 pixels across, too small for any outline font to stay
// legible, so it is set in a pixel font of its own: capitals 7 pixels, small letters 5.

#include "Pictures.h"

#include <QColor>
#include <QString>
#include <QTransform>

#include <array>
#include <cstring>

namespace corvalo::pictures {
namespace {

constexpr int kGlyphRows = 9; // row 0 and row 8 only for brackets; capitals fill rows 1..7
constexpr int kLetterGap = 1;
constexpr int kSpaceWidth = 3;

struct Glyph {
    char letter;
    std::array<const char*, kGlyphRows> rows;
};

// clang-format off
constexpr std::array kGlyphs{
    Glyph{'P', {"....", "###.", "#..#", "#..#", "###.", "#...", "#...", "#...", "...."}},
    Glyph{'U', {"....", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##.", "...."}},
    Glyph{'c', {"...",  "...",  "...",  ".##",  "#..",  "#..",  "#..",  ".##",  "..."}},
    Glyph{'d', {"....", "...#", "...#", ".###", "#..#", "#..#", "#..#", ".###", "...."}},
    Glyph{'e', {"....", "....", "....", ".##.", "#..#", "####", "#...", ".###", "...."}},
    Glyph{'n', {"....", "....", "....", "###.", "#..#", "#..#", "#..#", "#..#", "...."}},
    Glyph{'r', {"...",  "...",  "...",  "#.#",  "##.",  "#..",  "#..",  "#..",  "..."}},
    Glyph{'s', {"....", "....", "....", ".###", "#...", ".##.", "...#", "###.", "...."}},
    Glyph{'t', {"...",  "...",  "#..",  "###",  "#..",  "#..",  "#..",  ".##",  "..."}},
    Glyph{'(', {"..#",  ".#.",  "#..",  "#..",  "#..",  "#..",  "#..",  ".#.",  "..#"}},
    Glyph{')', {"#..",  ".#.",  "..#",  "..#",  "..#",  "..#",  "..#",  ".#.",  "#.."}},
    Glyph{'%', {".....", "##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##", "....."}},
};
// clang-format on

const Glyph* findGlyph(char letter) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == letter) {
            return &glyph;
        }
    }
    return nullptr;
}

int glyphWidth(const Glyph& glyph) {
    return static_cast<int>(std::strlen(glyph.rows[0]));
}

int advanceOf(char letter) {
    const Glyph* glyph = findGlyph(letter);
    return glyph ? glyphWidth(*glyph) + kLetterGap : kSpaceWidth;
}

int textWidth(const char* text) {
    int width = 0;
    for (const char* at = text; *at; ++at) {
        width += advanceOf(*at);
    }
    return width - kLetterGap;
}

void stampGlyph(QImage& image, const Glyph& glyph, int left, int top) {
    for (int row = 0; row < kGlyphRows; ++row) {
        for (int column = 0; column < glyphWidth(glyph); ++column) {
            if (glyph.rows[static_cast<std::size_t>(row)][column] == '#') {
                image.setPixelColor(left + column, top + row, QColor(Qt::black));
            }
        }
    }
}

// The words laid out left to right on a transparent strip, before turning.
QImage setLine(const char* text, int width, int height) {
    QImage strip(width, height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    int left = (width - textWidth(text)) / 2;
    const int top = (height - kGlyphRows) / 2;
    for (const char* at = text; *at; ++at) {
        if (const Glyph* glyph = findGlyph(*at)) {
            stampGlyph(strip, *glyph, left, top);
        }
        left += advanceOf(*at);
    }
    return strip;
}

} // namespace

QImage drawPercentAxis() {
    const QImage strip = setLine("Percent (%) Used", 80, 11);
    // A quarter turn against the clock makes the words read from bottom to top.
    const QImage turned = strip.transformed(QTransform().rotate(-90));
    return turned.convertToFormat(QImage::Format_Indexed8, {qRgba(0, 0, 0, 0), qRgb(0, 0, 0)},
                                  Qt::ThresholdDither);
}

} // namespace corvalo::pictures
