/*
 * Draws the level's field from the document and maps positions in twips to cells. The document's
 * change signals only mark areas for repainting; the paint event later reads the colours from the
 * grid, so the view keeps no copy of the level that could go stale. Until BuildCells has run,
 * painting only fills the background.
 */
#include "gridview.h"

#include "accessiblefield.h"
#include "levelpicture.h"
#include "twips.h"

#include <QPaintEvent>
#include <QPainter>

namespace editor {

using model::GridSize;

std::optional<model::CellNumber> cellAtTwips(int x, int y)
{
    // Integer division truncates toward zero, so without this check x = -119 would count as column
    // 1.
    if (x < 0 || y < 0)
        return std::nullopt;
    // Where neighbouring cells overlap, the later one wins: 119 gives 1, 120 gives 2, and 2400
    // gives 21, which is rejected below.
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

GridView::GridView(const document::LevelDocument &document, QWidget *parent)
    : QWidget(parent)
    , mDocument(document)
{
    connect(&document, &document::LevelDocument::cellChanged, this,
            [this](model::CellNumber n) { PaintCell(model::RowOf(n), model::ColumnOf(n)); });
    connect(&document, &document::LevelDocument::fieldChanged, this, &GridView::RedrawGrid);
    // After the repaints: a changed cell is repainted, then its new name announced.
    new CellNameAnnouncer(this, document);
    installAccessibleField();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(sizeHint());
}

QSize GridView::sizeHint() const
{
    const QRect last = cellRect(GridSize, GridSize);
    // QRect::right() is left + width - 1, hence the added pixel.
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
}

void GridView::RedrawGrid()
{
    update();
}

QColor GridView::cellColour(int row, int column) const
{
    return picture::levelCellColour(mDocument.grid(), row, column);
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
        // With WA_OpaquePaintEvent set, Qt does not clear the widget first, so the exposed area
        // must be filled here.
        painter.fillRect(exposed, palette().window());
        return;
    }

    picture::paintCells(painter, exposed, picture::FieldCellSize,
                        palette().color(QPalette::WindowText),
                        [this](int row, int column) { return cellColour(row, column); });
}

} // namespace editor
