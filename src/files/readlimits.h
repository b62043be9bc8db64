#pragma once

#include <cstdint>

namespace files {

// How much of a file each reader takes at most. A name may lead to a regular file that never
// ends (a link to /proc/self/pagemap, say), so every reader stops at its bound and treats a
// longer file as one it does not read, instead of reading for minutes.

/**
 * "Laden" reads a level file of at most this many bytes and does not load a longer one. It is
 * thousands of times any level and takes about 50 ms to read, so large files of odd bytes are
 * still read as tolerantly as ever. The message that names it says "64 MiB".
 */
inline constexpr std::int64_t MaxLevelFileSize = std::int64_t(64) << 20;

/**
 * A level file this long or longer gets no picture (the selection window's tooltip, the
 * thumbnailer): a level's bytes are at most 400 numbers of three digits and their separators.
 */
inline constexpr std::int64_t MaxPictureFileSize = 64 * 1024;

/**
 * DATEN.DAT is read up to this many bytes; a longer one counts as a file that cannot be read.
 * The game's own is 327 bytes, so this is far more than any list of levels, and reading it takes
 * a fraction of a second whatever the file holds.
 */
inline constexpr std::int64_t MaxLevelListFileSize = std::int64_t(64) << 20;

} // namespace files
