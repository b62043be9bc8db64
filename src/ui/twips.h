#pragma once

#include <QPoint>
#include <QRect>

#include <cmath>

namespace ui {

/** Window places and sizes are given in twips; at 96 DPI fifteen of them make one logical pixel. */
constexpr int TwipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return twips / TwipsPerPixel;
}

/** A position in logical pixels as twips, rounded down. */
inline int pixelsToTwips(qreal pixels)
{
    return static_cast<int>(std::floor(pixels * TwipsPerPixel));
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

constexpr QPoint twipsPoint(int left, int top)
{
    return QPoint(pixels(left), pixels(top));
}

} // namespace ui
