#pragma once

#include "nativename.h"

#include <string_view>

namespace files {

/**
 * Writes `bytes` to the regular file `name`, creating it readable and writable by its owner only,
 * or replacing the contents of the file there: the output of a program that another one asked
 * for (the thumbnailer's picture for a file manager). The one who asked owns the file, renames it
 * into place itself and decides what to keep, so nothing is synced. A folder, a device, a pipe
 * or a socket of that name is refused before anything is opened, and no open waits. Anything
 * this created is removed again when writing fails. Each platform has its own
 * (outputfile_unix.cpp, outputfile_win.cpp).
 */
bool writeOutputFile(const NativeName &name, std::string_view bytes);

} // namespace files
