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
 * Items end at a comma, CR, LF, blank or tab, so CR LF, a lone LF and numbers separated only by
 * blanks all work. An item is a wall when it is a whole number 1..400 in decimal: "4", "004",
 * "+4", "4.0" and "4." are cell 4; "4.5", "-4", "4abc", "&H10", "4e0" and empty items are
 * skipped, as are numbers of any length beyond 400. Reads in fixed-size pieces, so memory stays
 * flat whatever the file's size; a read failure ends reading with the cells read so far set.
 */
void ReadLevel(std::istream &file, LevelGrid &grid);

} // namespace model
