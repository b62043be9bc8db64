#include "inputfile_p.h"

#include <QFile>

#include <cerrno>
#include <cstring>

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

State openRegular(const QString &name, QFile &file)
{
    return openRegular(NativeName {QFile::encodeName(name)}, file);
}

/*
 * The type is checked before the file is opened, so that a device is never opened at all, and
 * again on what was opened, in case the name changed meanwhile. O_NONBLOCK keeps even that open
 * from waiting for the writer of a pipe or for a program that holds a lease on the file, and it
 * stays set, so that no read waits either: a regular file can still make a reader wait for good
 * (/proc/kmsg does until the kernel has news).
 */
State openRegular(const NativeName &name, QFile &file)
{
    // A name with a NUL byte would name a shorter one.
    if (name.bytes.isEmpty() || name.bytes.contains('\0'))
        return State::NotAFile;
    const char *const native = name.bytes.constData();
    struct stat status;
    if (::stat(native, &status) != 0)
        return stateOfError(errno);
    if (!S_ISREG(status.st_mode))
        return State::NotAFile;
    const int fd = ::open(native, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return stateOfError(errno);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return State::NotAFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFile::AutoCloseHandle)) {
        ::close(fd);
        return State::Unreadable;
    }
    return State::Open;
}

qint64 readSome(QFile &file, char *data, qint64 size, ReadFailure &failure)
{
    for (;;) {
        const ssize_t got = ::read(file.handle(), data, std::size_t(size));
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        failure.wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
        failure.reason = std::strerror(errno);
        return -1;
    }
}

} // namespace files::detail
