#pragma once

#include <array>

namespace model {

/** Names one cell of the field, 1..400, row by row from the top-left corner. */
using CellNumber = int;

constexpr int GridSize = 20;
constexpr int CellCount = GridSize * GridSize;

/** The game's figure starts on these cells; the editor never makes them walls itself. */
constexpr std::array<CellNumber, 3> StartCells = {1, 2, 3};

constexpr bool isCellNumber(int n)
{
    return n >= 1 && n <= CellCount;
}

constexpr bool isStartCell(CellNumber n)
{
    return n >= StartCells.front() && n <= StartCells.back();
}

/** Row 1..20 of cell n. */
constexpr int RowOf(CellNumber n)
{
    return (n - 1) / GridSize + 1;
}

/** Column 1..20 of cell n. */
constexpr int ColumnOf(CellNumber n)
{
    return (n - 1) % GridSize + 1;
}

constexpr CellNumber cellAt(int row, int column)
{
    return (row - 1) * GridSize + column;
}

/** The wall map of the level being edited: one flag per cell, true for a wall. */
class LevelGrid
{
public:
    bool isWall(CellNumber n) const { return mWalls.at(n - 1); }
    void setWall(CellNumber n, bool wall) { mWalls.at(n - 1) = wall; }
    int wallCount() const;

    /** Every cell becomes empty, the start cells included. */
    void ClearAll();

    // The bulk operations below touch cells 4..400 only: a wall that a loaded file put on a
    // start cell stays.
    void FillAll();
    void EmptyAll();
    void InvertAll();

    bool operator==(const LevelGrid &) const = default;

private:
    std::array<bool, CellCount> mWalls {};
};

} // namespace model
