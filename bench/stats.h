#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

/** Median, smallest and largest of a series of measurements. */
struct Summary
{
    double median = 0;
    double min = 0;
    double max = 0;
    std::size_t runs = 0;
};

inline Summary summarise(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    s.runs = n;
    return s;
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/** Seconds per repetition of `work`. */
inline double timeOf(int repetitions, const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i)
        work();
    return secondsSince(start) / repetitions;
}

/** One line of the results table: what, the ratio's median and range, the target, and if met. */
inline void printRatio(const std::string &what, const Summary &ratio, double target,
                       const std::string &absolute)
{
    std::printf("| %-44s | %6.2f | %5.2f-%5.2f | %4zu | <= %4.2f | %-3s | %s |\n", what.c_str(),
                ratio.median, ratio.min, ratio.max, ratio.runs, target,
                ratio.median <= target ? "yes" : "NO", absolute.c_str());
}

} // namespace bench
