/*
 * Looks up palette entries as opaque Qt colours.
 */
#include "classiccolours.h"

#include "levelpixels.h"

namespace picture {

QColor classicColour(int entry)
{
    // A negative entry wraps to a huge index, which at() rejects.
    return QColor::fromRgb(pixels::ClassicColours.at(static_cast<std::size_t>(entry)));
}

} // namespace picture
