// Part of the preloaded zizoravir_nounnamedfiles: with ZIZORAVIR_TEST_NO_LOCKS set, every flock()
// fails with ENOLCK, as on NFS without a lock manager. No system header that declares flock (or
// its struct of the same name) is included here, so that this definition cannot clash with it.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int flock(int file, int operation)
{
    if (std::getenv("ZIZORAVIR_TEST_NO_LOCKS")) {
        errno = ENOLCK;
        return -1;
    }
    static const auto next = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    return next(file, operation);
}
