#pragma once

#include <QColor>

namespace editor {

/** An entry 0..15 of the classic 16-colour palette. */
QColor ClassicColour(int entry);

} // namespace editor
