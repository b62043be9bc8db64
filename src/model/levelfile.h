#pragma once

#include "levelgrid.h"

#include <istream>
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

} // namespace model
