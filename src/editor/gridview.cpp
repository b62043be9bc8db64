#include "gridview.h"

#include "ui/twips.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace editor {

using model::GridSize;

std::optional<model::CellNumber> CellAtTwips(int x, int y)
{
    if (x < 0 || y < 0)
        return std::nullopt;
    const int row = y / CellPitchTwips + 1;
    const int column = x / CellPitchTwips + 1;
    if (row > GridSize || column > GridSize)
        return std::nullopt;
    return model::CellAt(row, column);
}

int PixelsToTwips(qreal pixels)
{
    return static_cast<int>(std::floor(pixels * ui::TwipsPerPixel));
}

QRect CellRect(int row, int column)
{
    return ui::TwipsRect(CellPitchTwips * (column - 1), CellPitchTwips * (row - 1), CellSizeTwips,
                         CellSizeTwips);
}

GridView::GridView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize GridView::sizeHint() const
{
    const QRect last = CellRect(GridSize, GridSize);
    return QSize(last.right() + 1, last.bottom() + 1);
}

GridView::Cell &GridView::cell(int row, int column)
{
    return mCells.at(model::CellAt(row, column) - 1);
}

const GridView::Cell &GridView::cell(int row, int column) const
{
    return mCells.at(model::CellAt(row, column) - 1);
}

void GridView::BuildCells()
{
    for (int column = 1; column <= GridSize; ++column) {
        for (int row = 1; row <= GridSize; ++row)
            cell(row, column).opaque = true;
    }
    mBuilt = true;
    update();
}

void GridView::PaintCell(int row, int column, const QColor &colour)
{
    Cell &target = cell(row, column);
    if (target.background == colour)
        return;
    target.background = colour;
    update(CellRect(row, column));
}

QColor GridView::cellColour(int row, int column) const
{
    return cell(row, column).background;
}

void GridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (!mBuilt)
        return;

    // Neighbouring cells overlap by one pixel, so their outlines fall on each other. The cells
    // of row 2 carry an explicit black outline; the others use the window text colour.
    const QColor outline = palette().color(QPalette::WindowText);
    for (int row = 1; row <= GridSize; ++row) {
        const QColor rowOutline = row == 2 ? QColor(Qt::black) : outline;
        for (int column = 1; column <= GridSize; ++column) {
            const QRect square = CellRect(row, column);
            if (!event->region().intersects(square))
                continue;
            const Cell &c = cell(row, column);
            if (c.opaque)
                painter.fillRect(square, c.background);
            painter.setPen(rowOutline);
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
}

} // namespace editor
