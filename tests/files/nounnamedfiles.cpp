// Loaded with LD_PRELOAD, makes the system refuse unnamed temporary files (O_TMPFILE), as some
// file systems do, so that the writer's other way, a named temporary file, is tested too.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Open = int (*)(const char *, int, ...);
using OpenAt = int (*)(int, const char *, int, ...);

bool isUnnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || isUnnamed(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (isUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    return next(path, flags, mode);
}

extern "C" int openat64(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (isUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat64"));
    return next(folder, path, flags, mode);
}

// The same functions under the other names the system offers for them.
extern "C" int open(const char *path, int flags, ...) __attribute__((alias("open64")));
extern "C" int openat(int folder, const char *path, int flags, ...)
        __attribute__((alias("openat64")));
