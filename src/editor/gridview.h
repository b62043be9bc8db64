#pragma once

#include "leveldocument.h"
#include "levelgrid.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace editor {

/** Left and top of cell (r, c) are 120 (c - 1) and 120 (r - 1) twips; each cell is 135 wide. */
constexpr int CellPitchTwips = 120;
constexpr int CellSizeTwips = 135;

/**
 * The cell under a press at (x, y) twips from the top-left corner of the editor's client area,
 * or nothing when the press lies outside the 20 x 20 field. Rounds down, never to nearest.
 */
std::optional<model::CellNumber> cellAtTwips(int x, int y);

/** The cell's square in the field's own pixels, outline included. */
QRect cellRect(int row, int column);

/**
 * The 20 x 20 field: 400 square cells, each outlined and filled with the colour the level gives
 * it, painted from the document the window owns, and repainted as the document tells of its
 * changes. It takes no mouse input; presses fall through to the window beneath. For assistive
 * technology it is a table of 400 cells that tell whether they are walls, and that can be
 * pressed; a changed cell's new name is announced (CellNameAnnouncer).
 */
class GridView : public QWidget
{
    Q_OBJECT

public:
    /** Shows the level of `document`, which must outlive the view. */
    explicit GridView(const document::LevelDocument &document, QWidget *parent = nullptr);

    /** From now on the field draws its 400 cells; until then it shows the window's background. */
    void BuildCells();
    /** Repaints one cell from the grid: the document's cellChanged. */
    void PaintCell(int row, int column);
    /** Repaints all 400 cells from the grid: the document's fieldChanged. */
    void RedrawGrid();

    const model::LevelGrid &grid() const { return mDocument.grid(); }
    /** The colour the cell is painted in. */
    QColor cellColour(int row, int column) const;

    /** A press on the cell that did not come from the mouse: emits cellPressed. */
    void pressCell(int row, int column);

    QSize sizeHint() const override;

signals:
    /** The cell's accessible press action was taken; the window treats it as a left click. */
    void cellPressed(int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const document::LevelDocument &mDocument;
    bool mBuilt = false;
};

} // namespace editor
