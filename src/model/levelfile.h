#pragma once

#include "levelgrid.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace model {

/**
 * The bytes of a level file: the number of every wall cell in ascending order, each followed by
 * a lone CR, then CR LF. A level without walls is just CR LF.
 */
std::string WriteLevel(const LevelGrid &grid);

/**
 * Reads a level file and makes a wall of every cell it names; it does not clear the grid first.
 *
 * Items end at a comma, CR, LF, blank or tab. An item names cell n (1..400) when it is n in
 * decimal, perhaps after a "+" and zeros and before a point followed only by zeros; every other
 * item is skipped. Memory stays flat whatever the file's size; a read failure ends reading with
 * the cells read so far set.
 */
void ReadLevel(std::istream &file, LevelGrid &grid);

/**
 * Gives the next bytes of a source: at most `capacity` of them into `buffer`, and their count;
 * 0 at the source's end, a negative count when reading fails.
 */
using ReadSome = std::function<std::int64_t(char *buffer, std::int64_t capacity)>;

/**
 * The level in a source that `read` gives piece by piece, read by ReadLevel's rules into an empty
 * grid; nothing when a read fails or the source holds `limit` bytes or more. `read` is never
 * asked for more than `limit` bytes in all, so memory stays below that, whatever the source.
 */
std::optional<LevelGrid> ReadLevelThrough(const ReadSome &read, std::int64_t limit);

} // namespace model
