/*
 * Hands the fuzzer's bytes to checkLevelFile and aborts with its message when a property fails,
 * which libFuzzer reports as a crash.
 */
#include "properties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string failure =
            fuzzing::checkLevelFile({reinterpret_cast<const char *>(data), size});
    if (!failure.empty()) {
        std::fprintf(stderr, "level file: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
