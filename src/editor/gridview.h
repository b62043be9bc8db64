#pragma once

#include "levelgrid.h"

#include <QColor>
#include <QWidget>

#include <array>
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
 * The 20 x 20 field: 400 square cells, each filled with its own background colour and outlined.
 * It takes no mouse input; presses fall through to the window beneath. For assistive technology
 * it is a table of 400 cells that tell whether they show a wall, and that can be pressed.
 */
class GridView : public QWidget
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);

    /** From now on the field draws its 400 cells; until then it shows the window's background. */
    void BuildCells();
    /** Sets one cell's background colour and repaints that cell alone. */
    void PaintCell(int row, int column, const QColor &colour);
    QColor cellColour(int row, int column) const;

    /**
     * Whether the cell shows a wall, as its accessible name tells. A change is announced to
     * assistive technology.
     */
    void setWallShown(int row, int column, bool wall);
    bool isWallShown(int row, int column) const;

    /** A press on the cell that did not come from the mouse: emits cellPressed. */
    void pressCell(int row, int column);

    QSize sizeHint() const override;

signals:
    /** The cell's accessible press action was taken; the window treats it as a left click. */
    void cellPressed(int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor &background(int row, int column);

    std::array<QColor, model::CellCount> mBackgrounds;
    std::array<bool, model::CellCount> mWallsShown {};
    bool mBuilt = false;
};

} // namespace editor
