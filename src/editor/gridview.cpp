#include "gridview.h"

#include "accessiblefield.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

namespace editor {

using model::GridSize;

std::optional<model::CellNumber> cellAtTwips(int x, int y)
{
    if (x < 0 || y < 0)
        return std::nullopt;
    const int row = y / CellPitchTwips + 1;
    const int column = x / CellPitchTwips + 1;
    if (row > GridSize || column > GridSize)
        return std::nullopt;
    return model::cellAt(row, column);
}

QRect cellRect(int row, int column)
{
    return ui::twipsRect(CellPitchTwips * (column - 1), CellPitchTwips * (row - 1), CellSizeTwips,
                         CellSizeTwips);
}

GridView::GridView(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleField();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize GridView::sizeHint() const
{
    const QRect last = cellRect(GridSize, GridSize);
    return QSize(last.right() + 1, last.bottom() + 1);
}

QColor &GridView::background(int row, int column)
{
    return mBackgrounds.at(static_cast<std::size_t>(model::cellAt(row, column) - 1));
}

void GridView::BuildCells()
{
    mBuilt = true;
    update();
}

void GridView::PaintCell(int row, int column, const QColor &colour)
{
    QColor &target = background(row, column);
    if (target == colour)
        return;
    target = colour;
    update(cellRect(row, column));
}

QColor GridView::cellColour(int row, int column) const
{
    return mBackgrounds.at(static_cast<std::size_t>(model::cellAt(row, column) - 1));
}

void GridView::setWallShown(int row, int column, bool wall)
{
    bool &shown = mWallsShown.at(static_cast<std::size_t>(model::cellAt(row, column) - 1));
    if (shown == wall)
        return;
    shown = wall;
    // A start cell is called "Start" whatever it shows.
    if (model::isStartCell(model::cellAt(row, column)))
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    event.setChild(model::cellAt(row, column) - 1);
    QAccessible::updateAccessibility(&event);
}

bool GridView::isWallShown(int row, int column) const
{
    return mWallsShown.at(static_cast<std::size_t>(model::cellAt(row, column) - 1));
}

void GridView::pressCell(int row, int column)
{
    emit cellPressed(row, column);
}

void GridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (!mBuilt) {
        painter.fillRect(exposed, palette().window());
        return;
    }

    // Neighbouring cells overlap by one pixel, so their outlines fall on each other: each row
    // is drawn as a band in its outline colour with the cells' insides filled over it. The
    // cells of row 2 carry an explicit black outline; the others use the window text colour.
    // Rows are drawn top to bottom, so a row's top outline covers the bottom one of the row
    // above, as the later cell lies over the earlier.
    const QColor outline = palette().color(QPalette::WindowText);
    const int fieldWidth = sizeHint().width();
    for (int row = 1; row <= GridSize; ++row) {
        const QRect first = cellRect(row, 1);
        const QRect band = QRect(0, first.top(), fieldWidth, first.height()) & exposed;
        if (band.isEmpty())
            continue;
        painter.fillRect(band, row == 2 ? QColor(Qt::black) : outline);
        for (int column = 1; column <= GridSize; ++column) {
            const QRect square = cellRect(row, column);
            if (square.intersects(exposed))
                painter.fillRect(square.adjusted(1, 1, -1, -1), background(row, column));
        }
    }
}

} // namespace editor
