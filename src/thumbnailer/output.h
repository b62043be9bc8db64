#pragma once

#include "inputfile.h"

#include <QString>

#include <string_view>

namespace thumbnailer {

#ifdef Q_OS_WIN
using FileName = QString;
#else
/** The bytes of the name as the file manager gave them, which need not be text. */
using FileName = files::NativeName;
#endif

/**
 * Writes `bytes` to the regular file `name`, creating it readable and writable by its owner only,
 * or replacing the contents of the file there. The file manager that asked for the picture owns
 * the file, renames it into place itself and decides what to keep, so nothing is synced. A
 * folder, a device, a pipe or a socket of that name is refused before anything is opened, and no
 * open waits. Anything this created is removed again when writing fails. Each platform has its
 * own (output_unix.cpp, output_win.cpp).
 */
bool writeOutput(const FileName &name, std::string_view bytes);

} // namespace thumbnailer
