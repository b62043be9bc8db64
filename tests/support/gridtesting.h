#pragma once

#include "levelgrid.h"

#include <vector>

namespace testsupport {

/** A grid with walls on exactly these cells. */
inline model::LevelGrid gridWith(const std::vector<int> &walls)
{
    model::LevelGrid grid;
    for (int n : walls)
        grid.setWall(n, true);
    return grid;
}

/** The grid's wall cells in ascending order. */
inline std::vector<int> wallsOf(const model::LevelGrid &grid)
{
    std::vector<int> walls;
    for (model::CellNumber n = 1; n <= model::CellCount; ++n) {
        if (grid.isWall(n))
            walls.push_back(n);
    }
    return walls;
}

} // namespace testsupport
