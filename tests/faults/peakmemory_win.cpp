// Windows tells the working set and its peak, which nothing lowers.
#include "peakmemory.h"

#include <windows.h>

#include <psapi.h>

#include <optional>

namespace {

// Gives nothing when Windows refuses the query, which both callers turn into -1.
std::optional<PROCESS_MEMORY_COUNTERS> counters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    // The structure must carry its own size before the call.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return std::nullopt;
    return counters;
}

} // namespace

qint64 startPeakMeasurement()
{
    const std::optional<PROCESS_MEMORY_COUNTERS> now = counters();
    // Bytes become whole KiB, rounded down: 2,047 bytes give 1.
    return now ? qint64(now->WorkingSetSize / 1024) : -1;
}

qint64 peakMemoryKiB()
{
    const std::optional<PROCESS_MEMORY_COUNTERS> now = counters();
    return now ? qint64(now->PeakWorkingSetSize / 1024) : -1;
}
