// Loaded with LD_PRELOAD, kills the process the moment it renames a file: a writer then dies
// between giving its complete new file a name and putting it in the old one's place.
#include <csignal>
#include <cstdio>

extern "C" int renameat(int, const char *, int, const char *)
{
    std::raise(SIGKILL);
    return -1;
}

extern "C" int rename(const char *, const char *)
{
    std::raise(SIGKILL);
    return -1;
}

extern "C" int renameat2(int, const char *, int, const char *, unsigned int)
{
    std::raise(SIGKILL);
    return -1;
}
