#pragma once

#include "inputfile.h"

#include <string>

class QFile;

namespace files::detail {

/**
 * Opens `name` into `file` for reading if it is a regular file, without ever opening anything
 * else of that name in a way that could block or wake a device. Each platform has its own
 * (inputfile_unix.cpp, inputfile_win.cpp).
 */
InputFile::State openRegular(const NativeName &name, QFile &file);

/** Why a read failed. */
struct ReadFailure
{
    bool wouldBlock = false; // the file has nothing yet and would make the reader wait
    std::string reason;
};

/**
 * Reads up to `size` bytes of the file opened by openRegular, never waiting: how many it read, 0
 * at the end of the file, or -1 with `failure` telling why.
 */
qint64 readSome(QFile &file, char *data, qint64 size, ReadFailure &failure);

} // namespace files::detail
