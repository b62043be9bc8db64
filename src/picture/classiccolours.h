#pragma once

#include <QColor>

namespace picture {

/** An entry 0..15 of the classic 16-colour palette. */
QColor classicColour(int entry);

/** The field's colours, as entries of that palette. */
enum FieldColour { WallColour = 0, EmptyColour = 7, StartColour = 10 };

} // namespace picture
