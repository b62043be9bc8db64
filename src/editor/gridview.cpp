/*
 * Holds a background colour and a wall flag for each cell of the field. A new colour leads to a
 * repaint, a changed wall flag to an accessibility event except on start cells, and neither alters
 * the other. Colours set before BuildCells() are kept but stay unseen until it is called.
 */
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
    // Checked before dividing, since integer division rounds towards zero: x = -5 would otherwise
    // land in column 1.
    if (x < 0 || y < 0)
        return std::nullopt;
    // Neighbouring cells share 15 twips, which go to the later one: x = 119 gives column 1, x =
    // 120 column 2.
    const int row = y / CellPitchTwips + 1;
    const int column = x / CellPitchTwips + 1;
    // The last cell's final 15 twips count as outside: x = 2400 gives column 21.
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

GridView::GridView(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleField();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so paintEvent() has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize GridView::sizeHint() const
{
    const QRect last = cellRect(GridSize, GridSize);
    // QRect's right() and bottom() are inclusive, hence the one pixel more.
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
    // Stored before the event goes out, so that a listener asking isWallShown() at once gets the
    // new state.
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

    picture::paintCells(painter, exposed, picture::FieldCellSize,
                        palette().color(QPalette::WindowText),
                        [this](int row, int column) { return background(row, column); });
}

} // namespace editor
