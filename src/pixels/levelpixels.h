#pragma once

#include "levelgrid.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pixels {

/** A pixel as 0xAARRGGBB; every pixel of a level's picture is opaque. */
using Argb = std::uint32_t;

/** The classic 16-colour palette, opaque. */
inline constexpr std::array<Argb, 16> ClassicColours = {
        0xff000000, 0xff000080, 0xff008000, 0xff008080, 0xff800000, 0xff800080,
        0xff808000, 0xffc0c0c0, 0xff808080, 0xff0000ff, 0xff00ff00, 0xff00ffff,
        0xffff0000, 0xffff00ff, 0xffffff00, 0xffffffff,
};

/** The field's colours, as entries of that palette. */
enum FieldColour { WallColour = 0, EmptyColour = 7, StartColour = 10 };

/** The editor's cells are 9 pixels square; neighbours share their one-pixel outline. */
inline constexpr int FieldCellSize = 9;
/** Below this a cell has too little inside its outline to show its colour. */
inline constexpr int SmallestCellSize = 5;
/** Larger thumbnails than this are never drawn; it keeps a huge size from using memory. */
inline constexpr int LargestThumbnailSide = 4096;

/**
 * A level file this long or longer gets no picture (the tooltips, the thumbnailer, Explorer's
 * thumbnails): files::MaxPictureFileSize, which zizoravir_picture checks is the same.
 */
inline constexpr std::int64_t MaxPictureFileSize = 64 * 1024;

/** Width and height of the whole field with cells `cellSize` pixels square. */
constexpr int fieldSide(int cellSize)
{
    return (cellSize - 1) * (model::GridSize - 1) + cellSize;
}

/** The largest cell size whose field fits into `side` pixels; less than 5 when none does. */
constexpr int cellSizeFor(int side)
{
    // fieldSide(s) = 19 (s - 1) + s = 20 s - 19
    return (side + model::GridSize - 1) / model::GridSize;
}

/** A square picture: `side` rows of `side` pixels, top row first. */
struct Picture
{
    int side = 0;
    std::vector<Argb> pixels;

    Argb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

/** The colour of a cell of the level: a start cell's whatever the level says. */
Argb levelCellColour(const model::LevelGrid &grid, int row, int column);

/** The level as the editor's field shows it, outlined in black, cells `cellSize` square. */
Picture levelPixels(const model::LevelGrid &grid, int cellSize = FieldCellSize);

/**
 * The level's thumbnail for a request of `size` pixels (1 or more): the field with the largest
 * cells that fit into the square of min(size, LargestThumbnailSide), or, where even the smallest
 * cells do not fit, the field with the smallest cells averaged down to exactly that square.
 */
Picture thumbnailPixels(const model::LevelGrid &grid, int size);

} // namespace pixels
