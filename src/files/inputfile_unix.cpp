#include "inputfile_p.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::detail {

namespace {

using State = InputFile::State;

State stateOfError(int error)
{
    return error == ENOENT || error == ENOTDIR ? State::NotAFile : State::Unreadable;
}

} // namespace

/*
 * The type is checked before the file is opened, so that a device is never opened at all, and
 * again on what was opened, in case the name changed meanwhile. O_NONBLOCK keeps even that open
 * from waiting for the writer of a pipe.
 */
State openRegular(const QString &name, QFile &file)
{
    const QByteArray native = QFile::encodeName(name);
    struct stat status;
    if (::stat(native.constData(), &status) != 0)
        return stateOfError(errno);
    if (!S_ISREG(status.st_mode))
        return State::NotAFile;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return stateOfError(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return State::NotAFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFile::AutoCloseHandle)) {
        ::close(fd);
        return State::Unreadable;
    }
    return State::Open;
}

} // namespace files::detail
