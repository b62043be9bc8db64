// Loaded with LD_PRELOAD, makes the system refuse unnamed temporary files (O_TMPFILE), as some
// file systems do, so that the writer's other way, a named temporary file, is tested too (and,
// with nolocks.cpp, a file system without locks).
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

bool isUnnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

/** Calls the system's own `symbol` with `arguments`, unless they ask for an unnamed file. */
template<typename Function, typename... Arguments>
int refuseUnnamed(const char *symbol, int flags, Arguments... arguments)
{
    if (isUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
    return next(arguments...);
}

/** The mode an open() call passes after its flags, if it passes one. */
mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || isUnnamed(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

using Open = int (*)(const char *, int, ...);
using OpenAt = int (*)(int, const char *, int, ...);

} // namespace

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return refuseUnnamed<Open>("open64", flags, path, flags, mode);
}

extern "C" int openat64(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return refuseUnnamed<OpenAt>("openat64", flags, folder, path, flags, mode);
}

// The same functions under the other names the system offers for them.
extern "C" int open(const char *path, int flags, ...) __attribute__((alias("open64")));
extern "C" int openat(int folder, const char *path, int flags, ...)
        __attribute__((alias("openat64")));
