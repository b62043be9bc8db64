#pragma once

// What must hold for any input to the two readers. The fuzz targets check these on every input
// they try; tests/fuzz replays the inputs the fuzzers once found against the same checks.

#include <string>
#include <string_view>

namespace fuzzing {

/**
 * A level read from any bytes, written and read again, gives the same grid and the same bytes,
 * and the reader agrees with a plain, byte-by-byte reading of the item rules; read piece by piece
 * through model::ReadLevelThrough it is the same grid within its bound, and nothing when it is as
 * long as the bound or a read fails.
 * Returns an empty string when all holds, otherwise what did not.
 */
std::string checkLevelFile(std::string_view bytes);

/**
 * DATEN.DAT from any bytes: the names listed, written back by a rewrite, read back as the same
 * names after the same first record, and a second rewrite adds only one empty trailer record.
 */
std::string checkLevelList(std::string_view bytes);

} // namespace fuzzing
