/*
 * Holds the icon as one small table of boxes and dots and turns it into either pixels or SVG.
 * drawIcon() and iconSvg() walk the same tables in the same order, so a change to the design
 * reaches both. Colours are palette entries throughout and become real colours through
 * picture::classicColour(). scaleIcon() works on the drawn image, not on the tables, and so
 * follows it without further change.
 */
#include "icondesign.h"

#include "classiccolours.h"

#include <QString>

#include <array>

namespace icondesign {

namespace {

// Entries of the classic palette the icon uses.
constexpr int Black = 0;
constexpr int Green = 2;
constexpr int Red = 12;
constexpr int Cyan = 11;
constexpr int White = 15;

// A filled rectangle in icon pixels; `left + width` and `top + height` lie just outside it.
// `colour` is a palette entry, not an RGB value.
struct Box
{
    int left;
    int top;
    int width;
    int height;
    int colour;
};

// Painted in this order, each over the ones before: a black outline, the cyan frame, the white
// field, then the three strokes of the bent line.
constexpr std::array<Box, 6> Boxes = {{
        {0, 0, 32, 32, Black},
        {1, 1, 30, 30, Cyan},
        {4, 4, 24, 24, White},
        {7, 8, 11, 2, Green},
        {16, 8, 2, 13, Green},
        {16, 19, 9, 2, Green},
}};

// Top-left corners of the red dots: 4 × 4 squares without their corner pixels.
constexpr int DotSize = 4;
constexpr std::array<std::array<int, 2>, 5> Dots = {{
        {7, 13},
        {10, 21},
        {20, 11},
        {21, 23},
        {23, 6},
}};

// Gives "#rrggbb" without an alpha part, as the SVG fill attribute takes it.
QString hexColour(int entry)
{
    return picture::classicColour(entry).name(QColor::HexRgb);
}

} // namespace

QImage drawIcon()
{
    // An indexed image stores palette entries, so setPixel() below takes an entry number, and the
    // table must hold it first. The new image's pixels are undefined until the first box, 32 × 32,
    // covers them all.
    QImage icon(IconSize, IconSize, QImage::Format_Indexed8);
    icon.setColorCount(16);
    for (int entry = 0; entry < 16; ++entry)
        icon.setColor(entry, picture::classicColour(entry).rgb());

    for (const Box &box : Boxes) {
        for (int y = box.top; y < box.top + box.height; ++y) {
            for (int x = box.left; x < box.left + box.width; ++x)
                icon.setPixel(x, y, static_cast<uint>(box.colour));
        }
    }
    for (const auto &[left, top] : Dots) {
        for (int y = 0; y < DotSize; ++y) {
            for (int x = 0; x < DotSize; ++x) {
                // Leaving out the four corners makes 12 of the 16 pixels red and the dot look
                // round.
                const bool corner = (x == 0 || x == DotSize - 1) && (y == 0 || y == DotSize - 1);
                if (!corner)
                    icon.setPixel(left + x, top + y, static_cast<uint>(Red));
            }
        }
    }
    return icon;
}

// Takes for each target pixel the source pixel at the scaled-down position, rounded down. At size
// 64 each source pixel becomes 2 × 2; at 48 the columns 0, 1, 2, 3 read 0, 0, 1, 2, so source
// columns are alternately two and one wide.
QImage scaleIcon(const QImage &icon, int size)
{
    QImage scaled(size, size, icon.format());
    // Pixels are copied as palette entries, so the result needs the same colour table.
    scaled.setColorTable(icon.colorTable());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            scaled.setPixel(x, y,
                            icon.pixelIndex(x * icon.width() / size, y * icon.height() / size));
    }
    return scaled;
}

QByteArray iconSvg()
{
    QString svg =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                           "viewBox=\"0 0 32 32\">\n");
    for (const Box &box : Boxes) {
        svg += QStringLiteral(
                       "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                       .arg(box.left)
                       .arg(box.top)
                       .arg(box.width)
                       .arg(box.height)
                       .arg(hexColour(box.colour));
    }
    // Here a dot is a true circle in the same 4 × 4 square: the one at 7, 13 gets its centre at 9,
    // 15 and radius 2. Dots come last because SVG paints later elements over earlier ones.
    for (const auto &[left, top] : Dots) {
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                       .arg(left + DotSize / 2)
                       .arg(top + DotSize / 2)
                       .arg(DotSize / 2)
                       .arg(hexColour(Red));
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// The smallest size equals IconSize, where scaleIcon() copies pixel for pixel.
QList<int> installedSizes()
{
    return {32, 48, 64, 128, 256};
}

} // namespace icondesign
