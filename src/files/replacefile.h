#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <string_view>

namespace files {

/**
 * Replaces the regular file `name` with what `write` puts into the stream, or creates it; a link
 * is written through to the file it names. The new contents go to a private temporary file in the
 * same folder, are synced to disk and then renamed over the old file, and the folder is synced
 * after, so that whatever happens meanwhile, a kill or a power cut, the file is the old one or the
 * new one, complete. The new file keeps the old one's permission bits (but setuid, setgid and
 * sticky) and, as far as the process may set them, its owner and group.
 *
 * Returns false, with the old file as it was, when anything of that name is no regular file,
 * when the file or its folder cannot be written, when writing or syncing fails (a full disk), or
 * when `write` returns false to give up. Should only the last step fail, the sync of the folder,
 * the new file is in place but might not survive a power cut: that is a failure too.
 */
bool replaceFile(const QString &name, const std::function<bool(std::ostream &)> &write);

/** The same with bytes that are ready. */
bool replaceFile(const QString &name, std::string_view bytes);

} // namespace files
