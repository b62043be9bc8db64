// The test's own write, writev, fsync, linkat, renameat and renameat2, which the writer linked into
// it calls instead of the C library's: each counts itself and then hands the call on to the next
// definition (the C library's, or a sanitizer's), or kills the process at the chosen one. No system
// header is included here, so that their declarations cannot clash with these definitions.
#include "killatcall.h"

#include <csignal>
#include <cstddef>
#include <dlfcn.h>
#include <sys/types.h>

namespace {

int gCallsLeft = 0;

void count()
{
    if (gCallsLeft > 0 && --gCallsLeft == 0)
        std::raise(SIGKILL);
}

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void faults::killAtCall(int n)
{
    gCallsLeft = n;
}

extern "C" ssize_t write(int file, const void *data, std::size_t size)
{
    count();
    static const auto system = next<ssize_t (*)(int, const void *, std::size_t)>("write");
    return system(file, data, size);
}

extern "C" ssize_t writev(int file, const struct iovec *pieces, int pieceCount)
{
    count();
    static const auto system = next<ssize_t (*)(int, const struct iovec *, int)>("writev");
    return system(file, pieces, pieceCount);
}

extern "C" int fsync(int file)
{
    count();
    static const auto system = next<int (*)(int)>("fsync");
    return system(file);
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    count();
    static const auto system = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return system(fromFolder, from, toFolder, to, flags);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    count();
    static const auto system = next<int (*)(int, const char *, int, const char *)>("renameat");
    return system(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    count();
    static const auto system =
            next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return system(fromFolder, from, toFolder, to, flags);
}
