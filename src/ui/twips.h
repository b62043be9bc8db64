#pragma once

#include <QPoint>
#include <QRect>

#include <cmath>

namespace ui {

/** Window places and sizes are given in twips; at 96 DPI fifteen of them make one logical pixel. */
constexpr int TwipsPerPixel = 15;

constexpr int Pixels(int twips)
{
    return twips / TwipsPerPixel;
}

/** A position in logical pixels as twips, rounded down. */
inline int PixelsToTwips(qreal pixels)
{
    return static_cast<int>(std::floor(pixels * TwipsPerPixel));
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

constexpr QPoint TwipsPoint(int left, int top)
{
    return QPoint(Pixels(left), Pixels(top));
}

} // namespace ui
