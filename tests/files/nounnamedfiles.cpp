// Loaded with LD_PRELOAD, makes the system refuse unnamed temporary files (O_TMPFILE), as some
// file systems do, so that the writer's other way, a named temporary file, is tested too.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Open = int (*)(const char *, int, ...);

int refuseUnnamed(const char *symbol, const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static Open open = nullptr;
    if (!open)
        open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    return open(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int))
                                                                 : 0;
}

} // namespace

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return refuseUnnamed("open64", path, flags, mode);
}

// The same function under the other name the system offers for it.
extern "C" int open(const char *path, int flags, ...) __attribute__((alias("open64")));
