#pragma once

#include "nativename.h"
#include "writeresult.h"

#include <functional>
#include <ostream>
#include <string_view>

namespace files {

/**
 * Replaces the regular file `name` with what `write` puts into the stream, or creates it. The
 * file replaced is the one the system itself reaches by that name: links are followed as the
 * system follows them, `..` included, and where it refuses to follow one (a loop, a protected
 * link), nothing is written. The new contents go to a private temporary file in the same folder,
 * are synced to disk and then renamed over the old file, and the folder is synced after, so that
 * whatever happens meanwhile, a kill or a power cut, the file is the old one or the new one,
 * complete. The new file is a new file: other hard links to the old one keep the old contents.
 * It keeps the old one's permission bits (but setuid, setgid and sticky) and access list, as far
 * as the process may set them its owner and group, and the extended attributes the process may
 * set, but capabilities, which a plain write drops too. Where the file system refuses or cannot
 * store such a change (FAT, exFAT, NTFS give every file what the mount says), that is no failure
 * while the new file has what was wanted already. Temporary files that a killed writer left in
 * the folder are removed.
 *
 * Another user's file, or one of a group the writer is no member of, is written in place on
 * Unix, as a plain write would, so that it keeps its owner and group: a complete, synced copy
 * of the old contents lies beside it until the new ones are on disk, and goes back into the
 * file if writing fails.
 *
 * Fails, with the old file as it was, when anything of that name is no regular file, when the
 * file or its folder cannot be written, when the old file's access list cannot be kept, when
 * writing or syncing fails (a full disk), or when `write` returns false to give up
 * (WriteFailure::SourceFailed). Should only the last step fail, the sync of the folder, the new
 * file is in place but might not survive a power cut: that is a failure too.
 */
WriteResult replaceFile(const NativeName &name, const std::function<bool(std::ostream &)> &write);

/** The same with bytes that are ready. */
WriteResult replaceFile(const NativeName &name, std::string_view bytes);

} // namespace files
