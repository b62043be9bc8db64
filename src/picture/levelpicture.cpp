#include "levelpicture.h"

#include "classiccolours.h"
#include "inputfile.h"
#include "readlimits.h"
#include "levelfile.h"

#include <QPainter>

namespace picture {

using model::GridSize;

int cellSizeFor(int side)
{
    // fieldSide(s) = 19 (s - 1) + s = 20 s - 19
    return (side + GridSize - 1) / GridSize;
}

void paintCells(QPainter &painter, const QRect &exposed, int cellSize, const QColor &outline,
                const std::function<QColor(int row, int column)> &fill)
{
    // Neighbouring cells overlap by one pixel, so their outlines fall on each other: each row
    // is drawn as a band in its outline colour with the cells' insides filled over it. The
    // cells of row 2 carry an explicit black outline; the others use the given colour. Rows
    // are drawn top to bottom, so a row's top outline covers the bottom one of the row above,
    // as the later cell lies over the earlier.
    const int width = fieldSide(cellSize);
    for (int row = 1; row <= GridSize; ++row) {
        const QRect first = cellRect(row, 1, cellSize);
        const QRect band = QRect(0, first.top(), width, first.height()) & exposed;
        if (band.isEmpty())
            continue;
        painter.fillRect(band, row == 2 ? QColor(Qt::black) : outline);
        for (int column = 1; column <= GridSize; ++column) {
            const QRect square = cellRect(row, column, cellSize);
            if (square.intersects(exposed))
                painter.fillRect(square.adjusted(1, 1, -1, -1), fill(row, column));
        }
    }
}

QColor levelCellColour(const model::LevelGrid &grid, int row, int column)
{
    const model::CellNumber n = model::cellAt(row, column);
    if (model::isStartCell(n))
        return classicColour(StartColour);
    return classicColour(grid.isWall(n) ? WallColour : EmptyColour);
}

QImage levelPicture(const model::LevelGrid &grid, int cellSize)
{
    const int side = fieldSide(cellSize);
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    paintCells(painter, image.rect(), cellSize, Qt::black,
               [&grid](int row, int column) { return levelCellColour(grid, row, column); });
    return image;
}

std::optional<model::LevelGrid> readLevelForPicture(const files::NativeName &name)
{
    // A file of MaxPictureFileSize bytes is already too long, so one byte less is read.
    files::InputFile file(name, files::MaxPictureFileSize - 1);
    if (!file.isOpen())
        return std::nullopt;
    model::LevelGrid grid;
    model::ReadLevel(file, grid);
    if (file.readFailed() || file.bad())
        return std::nullopt;
    return grid;
}

} // namespace picture
