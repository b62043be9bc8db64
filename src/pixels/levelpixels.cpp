#include "levelpixels.h"

#include <algorithm>

namespace pixels {

using model::GridSize;

Argb levelCellColour(const model::LevelGrid &grid, int row, int column)
{
    const model::CellNumber n = model::cellAt(row, column);
    if (model::isStartCell(n))
        return ClassicColours[StartColour];
    return ClassicColours[grid.isWall(n) ? WallColour : EmptyColour];
}

Picture levelPixels(const model::LevelGrid &grid, int cellSize)
{
    // Neighbouring cells overlap by one pixel, so their outlines fall on each other: the whole
    // field is its outline colour, with each cell's inside filled over it.
    const int pitch = cellSize - 1;
    Picture picture;
    picture.side = fieldSide(cellSize);
    picture.pixels.assign(static_cast<std::size_t>(picture.side) * picture.side,
                          ClassicColours[WallColour]);
    for (int row = 1; row <= GridSize; ++row) {
        for (int column = 1; column <= GridSize; ++column) {
            const Argb colour = levelCellColour(grid, row, column);
            const int left = pitch * (column - 1) + 1;
            const int top = pitch * (row - 1) + 1;
            for (int y = top; y < top + cellSize - 2; ++y) {
                auto line = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.side;
                std::fill(line + left, line + left + cellSize - 2, colour);
            }
        }
    }
    return picture;
}

namespace {

/**
 * `source` averaged down to `side` pixels square: each pixel the mean of the source's pixels
 * it covers, weighted by how much of each it covers, rounded to the nearest value.
 */
Picture averagedDown(const Picture &source, int side)
{
    // In units of 1 / (source.side · side) pixel, source pixel i spans [i · side, (i + 1) · side)
    // and picture pixel j spans [j · source.side, (j + 1) · source.side): both in integers.
    struct Span
    {
        int first;
        std::vector<std::int64_t> weights;
    };
    std::vector<Span> spans(static_cast<std::size_t>(side));
    for (int j = 0; j < side; ++j) {
        const int begin = j * source.side;
        const int end = begin + source.side;
        Span &span = spans[static_cast<std::size_t>(j)];
        span.first = begin / side;
        for (int i = span.first; i * side < end; ++i)
            span.weights.push_back(std::min(end, (i + 1) * side) - std::max(begin, i * side));
    }
    const std::int64_t total = std::int64_t(source.side) * source.side;
    Picture picture;
    picture.side = side;
    picture.pixels.resize(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        const Span &rows = spans[static_cast<std::size_t>(y)];
        for (int x = 0; x < side; ++x) {
            const Span &columns = spans[static_cast<std::size_t>(x)];
            std::array<std::int64_t, 3> sums {};
            for (std::size_t r = 0; r < rows.weights.size(); ++r) {
                for (std::size_t c = 0; c < columns.weights.size(); ++c) {
                    const Argb pixel = source.at(columns.first + static_cast<int>(c),
                                                 rows.first + static_cast<int>(r));
                    const std::int64_t weight = rows.weights[r] * columns.weights[c];
                    for (int channel = 0; channel < 3; ++channel)
                        sums[static_cast<std::size_t>(channel)] +=
                                weight * ((pixel >> (8 * channel)) & 0xff);
                }
            }
            Argb pixel = 0xff000000;
            for (int channel = 0; channel < 3; ++channel) {
                const std::int64_t value =
                        (sums[static_cast<std::size_t>(channel)] + total / 2) / total;
                pixel |= static_cast<Argb>(value) << (8 * channel);
            }
            picture.pixels[static_cast<std::size_t>(y) * side + x] = pixel;
        }
    }
    return picture;
}

} // namespace

Picture thumbnailPixels(const model::LevelGrid &grid, int size)
{
    const int side = std::clamp(size, 1, LargestThumbnailSide);
    const int cellSize = cellSizeFor(side);
    if (cellSize >= SmallestCellSize)
        return levelPixels(grid, cellSize);
    // Too small for the cells to keep their outlines: the smallest picture, averaged down.
    return averagedDown(levelPixels(grid, SmallestCellSize), side);
}

} // namespace pixels
