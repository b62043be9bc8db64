#include "properties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

/** A folder of this process's own for the files each check writes. */
const std::string &scratchFolder()
{
    // Never destroyed, so that the clean-up at exit can still name it.
    static const std::string &folder = *new std::string([] {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/levellist-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return pattern;
    }());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string failure =
            fuzzing::CheckLevelList({reinterpret_cast<const char *>(data), size}, scratchFolder());
    if (!failure.empty()) {
        std::fprintf(stderr, "DATEN.DAT: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
