/*
 * Works on the whole grid at once: counting and clearing take in every flag, while filling,
 * emptying and inverting share one loop that passes over the start cells.
 */
#include "levelgrid.h"

#include <algorithm>

namespace model {

namespace {

// The last start cell is 3, so this is 4.
constexpr CellNumber FirstEditableCell = StartCells.back() + 1;

template<typename Change>
void forEditableCells(LevelGrid &grid, Change change)
{
    for (CellNumber n = FirstEditableCell; n <= CellCount; ++n)
        grid.setWall(n, change(grid.isWall(n)));
}

} // namespace

int LevelGrid::wallCount() const
{
    return static_cast<int>(std::count(mWalls.begin(), mWalls.end(), true));
}

void LevelGrid::ClearAll()
{
    mWalls.fill(false);
}

void LevelGrid::FillAll()
{
    forEditableCells(*this, [](bool) { return true; });
}

void LevelGrid::EmptyAll()
{
    forEditableCells(*this, [](bool) { return false; });
}

void LevelGrid::InvertAll()
{
    forEditableCells(*this, [](bool wall) { return !wall; });
}

} // namespace model
