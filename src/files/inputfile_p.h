#pragma once

#include "inputfile.h"

class QFile;

namespace files::detail {

/**
 * Opens `name` into `file` for reading if it is a regular file, without ever opening anything
 * else of that name in a way that could block or wake a device. Each platform has its own
 * (inputfile_unix.cpp, inputfile_win.cpp).
 */
InputFile::State openRegular(const QString &name, QFile &file);

} // namespace files::detail
