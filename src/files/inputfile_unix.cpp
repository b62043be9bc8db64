#include "inputfile_p.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>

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

/**
 * Opens for reading the very file that `place` (an O_PATH descriptor) reaches: through /proc,
 * so that a name changed since the check cannot lead elsewhere. Where there is no /proc, the name
 * is opened once more and must still reach the checked file.
 */
int reopen(int place, const char *name, const struct stat &checked)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const std::string self = "/proc/self/fd/" + std::to_string(place);
    int fd = ::open(self.c_str(), flags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    fd = ::open(name, flags);
    struct stat status;
    if (fd >= 0
        && (::fstat(fd, &status) != 0 || status.st_dev != checked.st_dev
            || status.st_ino != checked.st_ino)) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

/*
 * What the name leads to is found without opening it (O_PATH opens no device and waits for no
 * pipe), its type is checked there, and then just that file is opened: a device or a pipe that
 * takes the name meanwhile is never opened. O_NONBLOCK keeps the open from waiting for a program
 * that holds a lease on the file, and it stays set, so that no read waits either: a regular file
 * can still make a reader wait for good (/proc/kmsg does until the kernel has news).
 */
State openRegular(const NativeName &name, QFile &file)
{
    if (name.isEmpty() || name.holdsNul())
        return State::NotAFile;
    const char *const native = name.path().c_str();
    const int place = ::open(native, O_PATH | O_CLOEXEC);
    if (place < 0)
        return stateOfError(errno);
    struct stat status;
    if (::fstat(place, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(place);
        return State::NotAFile;
    }
    const int fd = reopen(place, native, status);
    const int error = errno;
    ::close(place);
    if (fd < 0)
        return stateOfError(error);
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
