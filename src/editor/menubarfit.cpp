#include "menubarfit.h"

#include <QMenuBar>

namespace editor {

void fitMenuBar(QMenuBar *bar, int width)
{
    if (bar->sizeHint().width() <= width)
        return;
    bar->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; padding: 0px; }"
                                      "QMenuBar::item { padding: 2px 3px; }"));
    QFont font = bar->font();
    constexpr qreal SmallestPointSize = 6.0;
    while (bar->sizeHint().width() > width && font.pointSizeF() > SmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        bar->setFont(font);
    }
}

} // namespace editor
