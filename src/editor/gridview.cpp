#include "gridview.h"

#include "accessiblefield.h"
#include "levelpicture.h"
#include "twips.h"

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

// The field in twips is the picture of a level at its editor size.
static_assert(ui::pixels(CellSizeTwips) == picture::FieldCellSize
              && ui::pixels(CellPitchTwips) == picture::FieldCellSize - 1);

QRect cellRect(int row, int column)
{
    return picture::cellRect(row, column);
}

GridView::GridView(const model::LevelGrid &grid, QWidget *parent)
    : QWidget(parent)
    , mGrid(grid)
    , mAnnounced(grid)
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

void GridView::BuildCells()
{
    mBuilt = true;
    update();
}

void GridView::PaintCell(int row, int column)
{
    update(cellRect(row, column));
    announceName(model::cellAt(row, column));
}

void GridView::RedrawGrid()
{
    update();
    for (model::CellNumber n = 1; n <= model::CellCount; ++n)
        announceName(n);
}

QColor GridView::cellColour(int row, int column) const
{
    return picture::levelCellColour(mGrid, row, column);
}

void GridView::announceName(model::CellNumber n)
{
    // A start cell is called "Start" whatever the grid holds there.
    if (model::isStartCell(n) || mAnnounced.isWall(n) == mGrid.isWall(n))
        return;
    mAnnounced.setWall(n, mGrid.isWall(n));
    QAccessibleEvent event(this, QAccessible::NameChanged);
    event.setChild(n - 1);
    QAccessible::updateAccessibility(&event);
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

    picture::paintCells(painter, exposed, picture::FieldCellSize,
                        palette().color(QPalette::WindowText),
                        [this](int row, int column) { return cellColour(row, column); });
}

} // namespace editor
