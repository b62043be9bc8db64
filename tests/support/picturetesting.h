#pragma once

#include "levelgrid.h"
#include "classiccolours.h"
#include "levelpicture.h"

#include <QImage>
#include <QString>

namespace testsupport {

/**
 * The first cell whose centre in `picture`, drawn with cells of `cellSize`, is not the colour
 * the level gives it (start cells always the start colour); empty when every cell is right.
 */
inline QString firstWrongCell(const QImage &picture, int cellSize, const model::LevelGrid &grid)
{
    for (model::CellNumber n = 1; n <= model::CellCount; ++n) {
        const QPoint centre =
                picture::cellRect(model::RowOf(n), model::ColumnOf(n), cellSize).center();
        const int entry = model::isStartCell(n) ? picture::StartColour
                : grid.isWall(n)                ? picture::WallColour
                                                : picture::EmptyColour;
        const QColor shown(picture.pixel(centre));
        if (shown != picture::classicColour(entry))
            return QStringLiteral("cell %1 is %2, not %3")
                    .arg(n)
                    .arg(shown.name(), picture::classicColour(entry).name());
    }
    return {};
}

} // namespace testsupport
