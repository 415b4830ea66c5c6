// The percent axis title is only 11 pixels across, too small for any outline font to stay
// legible, so it is set in a pixel font of its own: capitals 7 pixels, small letters 5. At twice
// the size there is room for real type, which reads better than any pixel font.

#include "Pictures.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <array>
#include <cmath>
#include <cstring>

namespace corvalo::pictures {
namespace {

constexpr const char* kTitle = "Percent (%) Used";
constexpr int kLength = 80; // along the axis, at the picture's own size
constexpr int kAcross = 11;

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

// The type is sized so that the words run as long as the pixel font's, scaled, and sit on the
// same baseline: the title keeps its place against the percent figures at every size.
QImage setLineInType(const char* text, int scale) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(9 * scale);
    const QString words = QString::fromLatin1(text);
    QImage strip(kLength * scale, kAcross * scale, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double width = QFontMetricsF(font).horizontalAdvance(words);
    const int baseline = ((kAcross - kGlyphRows) / 2 + 8) * scale;
    painter.drawText(QPointF(std::round((strip.width() - width) / 2), baseline), words);
    painter.end();
    return strip.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage drawPercentAxis(int scale) {
    const QImage strip =
        scale == 1 ? setLine(kTitle, kLength, kAcross) : setLineInType(kTitle, scale);
    // A quarter turn against the clock makes the words read from bottom to top.
    const QImage turned = strip.transformed(QTransform().rotate(-90));
    if (scale != 1)
        return turned;
    return turned.convertToFormat(QImage::Format_Indexed8, {qRgba(0, 0, 0, 0), qRgb(0, 0, 0)},
                                  Qt::ThresholdDither);
}

} // namespace corvalo::pictures
