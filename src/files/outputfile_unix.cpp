#include "outputfile.h"

#include "nativename.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

bool isRegular(const struct stat &status)
{
    return S_ISREG(status.st_mode);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace

bool writeOutputFile(const NativeName &name, std::string_view bytes)
{
    if (name.isEmpty() || name.holdsNul())
        return false;
    const char *const native = name.path().c_str();
    struct stat status;
    if (::stat(native, &status) == 0 && !isRegular(status))
        return false;
    // O_NONBLOCK: a pipe that appears meanwhile refuses a writer at once instead of waiting for a
    // reader, and a lease does not make the open wait; it changes nothing for a regular file.
    constexpr int Flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    bool created = true;
    int fd = ::open(native, Flags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(native, Flags);
    }
    if (fd < 0)
        return false;
    // What was opened is checked again, in case the name changed meanwhile; only then is an
    // existing file emptied.
    bool written = ::fstat(fd, &status) == 0 && isRegular(status)
            && (created || ::ftruncate(fd, 0) == 0) && writeAll(fd, bytes);
    written = ::close(fd) == 0 && written;
    if (!written && created)
        ::unlink(native);
    return written;
}

} // namespace files
