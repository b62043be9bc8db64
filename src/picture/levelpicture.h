#pragma once

#include "levelgrid.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

class QPainter;

namespace files {
class NativeName;
}

namespace picture {

/** The editor's cells are 9 pixels square; neighbours share their one-pixel outline. */
constexpr int FieldCellSize = 9;
/** Below this a cell has too little inside its outline to show its colour. */
constexpr int SmallestCellSize = 5;

/** The square of cell (row, column), outline included, for cells `cellSize` pixels square. */
constexpr QRect cellRect(int row, int column, int cellSize = FieldCellSize)
{
    const int pitch = cellSize - 1;
    return QRect(pitch * (column - 1), pitch * (row - 1), cellSize, cellSize);
}

/** Width and height of the whole field with cells `cellSize` pixels square. */
constexpr int fieldSide(int cellSize)
{
    return (cellSize - 1) * (model::GridSize - 1) + cellSize;
}

/** The largest cell size whose field fits into `side` pixels; less than 5 when none does. */
int cellSizeFor(int side);

/**
 * Paints the cells that meet `exposed`: each outlined, row 2 in black and the others in
 * `outline`, and filled inside with `fill(row, column)`.
 */
void paintCells(QPainter &painter, const QRect &exposed, int cellSize, const QColor &outline,
                const std::function<QColor(int row, int column)> &fill);

/** The colour the editor gives a cell of the level: a start cell's whatever the level says. */
QColor levelCellColour(const model::LevelGrid &grid, int row, int column);

/**
 * The level as the editor's field shows it, outlined in black, cells `cellSize` square: the
 * pixels that pixels::levelPixels draws for every picture of a level.
 */
QImage levelPicture(const model::LevelGrid &grid, int cellSize = FieldCellSize);

/** The level's thumbnail for a request of `size` pixels, as pixels::thumbnailPixels draws it. */
QImage thumbnailPicture(const model::LevelGrid &grid, int size);

/**
 * The level in the regular file `name`, or nothing when it is no regular file, cannot be read
 * or is files::MaxPictureFileSize bytes or longer. Never blocks on a pipe, a device or a file
 * whose read would wait.
 */
std::optional<model::LevelGrid> readLevelForPicture(const files::NativeName &name);

} // namespace picture
