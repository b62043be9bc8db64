#include "levelpicture.h"

#include "classiccolours.h"
#include "inputfile.h"
#include "readlimits.h"
#include "levelfile.h"
#include "levelpixels.h"

#include <QPainter>

#include <cstring>

namespace picture {

using model::GridSize;

// The pixels' own constants, which code without Qt draws by, are these.
static_assert(pixels::FieldCellSize == FieldCellSize);
static_assert(pixels::SmallestCellSize == SmallestCellSize);
static_assert(pixels::MaxPictureFileSize == files::MaxPictureFileSize);
static_assert(pixels::fieldSide(FieldCellSize) == fieldSide(FieldCellSize));
static_assert(int(pixels::WallColour) == int(WallColour)
              && int(pixels::EmptyColour) == int(EmptyColour)
              && int(pixels::StartColour) == int(StartColour));

int cellSizeFor(int side)
{
    return pixels::cellSizeFor(side);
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
    return QColor::fromRgb(pixels::levelCellColour(grid, row, column));
}

namespace {

QImage toImage(const pixels::Picture &picture)
{
    QImage image(picture.side, picture.side, QImage::Format_RGB32);
    for (int y = 0; y < picture.side; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + std::size_t(y) * picture.side,
                    std::size_t(picture.side) * sizeof(pixels::Argb));
    return image;
}

} // namespace

QImage levelPicture(const model::LevelGrid &grid, int cellSize)
{
    return toImage(pixels::levelPixels(grid, cellSize));
}

QImage thumbnailPicture(const model::LevelGrid &grid, int size)
{
    return toImage(pixels::thumbnailPixels(grid, size));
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
