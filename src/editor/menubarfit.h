#pragma once

class QMenuBar;

namespace editor {

/**
 * Makes every title of the menu bar fit into one row of the given width, so that none is folded
 * away behind the bar's overflow button: first with narrower item padding, then, where the
 * system's font is still too wide, with a smaller font.
 */
void fitMenuBar(QMenuBar *bar, int width);

} // namespace editor
