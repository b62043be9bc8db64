// Linux tells the peak resident memory as VmHWM and lowers it to what is in use on request.
#include "peakmemory.h"

#include <fstream>
#include <string>

qint64 startPeakMeasurement()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return peakMemoryKiB();
}

qint64 peakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            qint64 kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}
