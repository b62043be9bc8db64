/*
 * Fits a menu bar to a width, leaving one that already fits unstyled.
 */
#include "menubarfit.h"

#include "windowfont.h"

#include <QMenuBar>

namespace editor {

void fitMenuBar(QMenuBar *bar, int width)
{
    if (bar->sizeHint().width() <= width)
        return;
    bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; padding: 0px; }"
                                      "QMenuBar::item { padding: 2px 3px; }"));
    // The test measures the bar anew, so the tighter padding already counts.
    ui::shrinkFontToFit(bar, [bar, width] { return bar->sizeHint().width() <= width; });
}

} // namespace editor
