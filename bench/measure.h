#pragma once

// Helpers of the file benchmarks: alternating rounds of several pieces of work, the floor of a
// synced save, and the peak resident memory of work done in a fresh process.
#include "stats.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

/** Writes `bytes` as the file's whole contents; false if that failed. */
inline bool writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

/**
 * The floor of a save that survives a power cut: the bytes go to a new file beside the target,
 * are synced, the new file is renamed over the target, and the folder is synced. False if a step
 * failed.
 */
inline bool durableWrite(const std::filesystem::path &path, const std::string &bytes)
{
    const std::filesystem::path temporary = path.string() + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool done = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
    done = close(fd) == 0 && done && rename(temporary.c_str(), path.c_str()) == 0;
    const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    done = done && folder >= 0 && fsync(folder) == 0;
    if (folder >= 0)
        close(folder);
    return done;
}

/**
 * Runs every piece of work once per round, in turn (A B C A B C ...), after two rounds of warm-up;
 * one series of times per piece, in the order given.
 */
inline std::vector<std::vector<double>> rounds(int rounds,
                                               const std::vector<std::function<double()>> &works)
{
    std::vector<std::vector<double>> times(works.size());
    for (int round = -2; round < rounds; ++round) {
        for (std::size_t i = 0; i < works.size(); ++i) {
            const double t = works[i]();
            if (round >= 0)
                times[i].push_back(t);
        }
    }
    return times;
}

/** The per-round ratios a[i] / b[i] * scale. */
inline std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b,
                                  double scale = 1)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i] * scale);
    return ratios;
}

inline double median(const std::vector<double> &values)
{
    return summarise(values).median;
}

/** The peak resident memory of this process so far, in KiB (VmHWM), or -1. */
inline double peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

/**
 * Runs this program again with `arguments` and returns the number it prints: there the child
 * reports its own peak memory. A fresh program holds nothing of its parent, such as the test
 * data the parent generated. -1 when the child fails.
 */
inline double peakOfChild(const std::vector<std::string> &arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    std::vector<char *> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(pipeEnds[0]);
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0)
            _exit(126);
        execv(self, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    char *end = nullptr;
    const double value = std::strtod(output.c_str(), &end);
    return end == output.c_str() ? -1 : value;
}

/** What a child started by PeakOfChild does last: prints its peak memory for the parent. */
inline int reportPeak()
{
    const double kib = peakResidentKiB();
    if (kib < 0)
        return 1;
    std::printf("%.0f\n", kib);
    return 0;
}

} // namespace bench
