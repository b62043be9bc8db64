#pragma once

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
 * it, painted from the grid the window owns. It takes no mouse input; presses fall through to the
 * window beneath. For assistive technology it is a table of 400 cells that tell whether they are
 * walls, and that can be pressed.
 */
class GridView : public QWidget
{
    Q_OBJECT

public:
    /** Shows `grid`, which must outlive the view. */
    explicit GridView(const model::LevelGrid &grid, QWidget *parent = nullptr);

    /** From now on the field draws its 400 cells; until then it shows the window's background. */
    void BuildCells();
    /** Repaints one cell from the grid, after that cell alone has changed. */
    void PaintCell(int row, int column);
    /** Repaints all 400 cells from the grid, after a change of many cells. */
    void RedrawGrid();

    const model::LevelGrid &grid() const { return mGrid; }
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
    /** Tells assistive technology of the cell's name when it is not the name told last. */
    void announceName(model::CellNumber n);

    const model::LevelGrid &mGrid;
    /**
     * The walls as assistive technology was last told of them: what a repaint compares the grid
     * with, so that it announces the names that changed and no others.
     */
    model::LevelGrid mAnnounced;
    bool mBuilt = false;
};

} // namespace editor
