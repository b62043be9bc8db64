// The readers and writers of the game's level list DATEN.DAT on files with 100,000 and 10,000
// records after "ENDE" and on the file as the game ships it, in alternating rounds:
// - each reader and writer: time per byte on the 100,000-record file against that on the
//   10,000-record one, which is 1 when the time grows with the size and no faster. The factory
//   file's time per call is shown beside it; it is mostly opening, closing and replacing, so
//   against it every large file would look cheap per byte. The writers that never read the old
//   file (recreate, factory) count the old file's bytes: its size costs them only its freeing.
// - the peak memory of reading the 100,000-record file, in a fresh process, less that of a fresh
//   process that reads nothing, against the file's size.
//
// usage: levellistbench ROUNDS FOLDER   (writes its test files into FOLDER, removes them after)
//        levellistbench --peak FILE     (reads FILE and prints this process's peak in KiB)
//        levellistbench --peak-idle     (prints the peak of a process that reads nothing)
#include "measure.h"

#include "model/levellistfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr double LinearTarget = 1.5;

volatile std::size_t sink;

/** The factory file with more records of the game's kind after "ENDE": a name and a score. */
std::string withTrailer(int records)
{
    std::string bytes = model::FactoryBytes();
    for (int i = 0; i < records; ++i)
        bytes += "Spieler" + std::to_string(i) + "---" + std::to_string(i % 977) + "\r\n";
    return bytes;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "levellistbench: %s\n", what);
    std::exit(1);
}

std::string format(const char *pattern, double a, double b, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

/** One piece of work on each file, in seconds per call. */
struct Cases
{
    std::function<double()> big;
    std::function<double()> medium;
    std::function<double()> factory;
};

/**
 * ns per byte on the 100,000-record file against ns per byte on the 10,000-record one: 1 when the
 * time grows with the size and no faster. The factory file's time per call is shown beside it;
 * it is mostly opening and closing the file.
 */
void perByte(int rounds, const std::string &what, const Cases &work, double bigBytes,
             double mediumBytes)
{
    const auto times = bench::Rounds(rounds, {work.big, work.medium, work.factory});
    bench::PrintRatio(
            what, bench::Summarise(bench::Ratios(times[0], times[1], mediumBytes / bigBytes)),
            LinearTarget,
            format("%.2f ns/byte at 100k, %.2f at 10k; factory %.1f us",
                   bench::Median(times[0]) * 1e9 / bigBytes,
                   bench::Median(times[1]) * 1e9 / mediumBytes, bench::Median(times[2]) * 1e6));
}

/** Writes the file and waits until it is on the disk, so no write-back of it is timed later. */
bool writeSettled(const fs::path &path, const std::string &bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && written && synced;
}

/**
 * Seconds per call of `write` over `path`, which holds `bytes` again before every call, since
 * the writer replaces it; putting the file back is not timed.
 */
double timeReplacing(int repetitions, const fs::path &path, const std::string &bytes,
                     bool (*write)(const fs::path &))
{
    double seconds = 0;
    for (int i = 0; i < repetitions; ++i) {
        if (!writeSettled(path, bytes))
            fail("cannot put a test file back");
        const auto start = std::chrono::steady_clock::now();
        if (!write(path))
            fail("a writer failed");
        seconds += bench::SecondsSince(start);
    }
    return seconds / repetitions;
}

void peakMemory(int rounds, const fs::path &path, double fileBytes)
{
    std::vector<double> reading, idle;
    for (int round = -1; round < rounds; ++round) {
        const double r = bench::PeakOfChild({"--peak", path.string()});
        const double i = bench::PeakOfChild({"--peak-idle"});
        if (r <= 0 || i <= 0)
            fail("a child reading the file failed");
        if (round < 0)
            continue;
        reading.push_back((r - i) * 1024);
        idle.push_back(i / 1024);
    }
    const std::vector<double> size(reading.size(), fileBytes);
    bench::PrintRatio("DATEN.DAT read, 100,000 records: peak / size",
                      bench::Summarise(bench::Ratios(reading, size)), 2.0,
                      format("+%.2f MiB for %.2f MiB, idle process %.2f MiB",
                             bench::Median(reading) / 1048576, fileBytes / 1048576,
                             bench::Median(idle)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        const auto names = model::ReadLevelNames(argv[2]);
        const auto list = model::ReadForRewrite(argv[2]);
        if (!names || !list)
            return 1;
        sink = names->size() + list->TrailerRecords.size();
        return bench::ReportPeak();
    }
    if (argc == 2 && std::string(argv[1]) == "--peak-idle")
        return bench::ReportPeak();
    if (argc != 3) {
        std::fprintf(stderr, "usage: levellistbench ROUNDS FOLDER\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const fs::path folder = fs::absolute(argv[2]);
    // Each in its own folder under the name the game reads.
    const fs::path big = folder / "BIG" / model::DatenFile;
    const fs::path medium = folder / "MEDIUM" / model::DatenFile;
    const fs::path factory = folder / "FACTORY" / model::DatenFile;
    const std::string bigBytes = withTrailer(100'000);
    const std::string mediumBytes = withTrailer(10'000);
    const std::string factoryBytes = model::FactoryBytes();
    for (const auto &[path, bytes] : {std::pair {big, bigBytes}, std::pair {medium, mediumBytes},
                                      std::pair {factory, factoryBytes}}) {
        fs::create_directories(path.parent_path());
        if (!bench::WriteFile(path, bytes))
            fail("cannot write the test files");
    }

    // Repetitions per round, so that each case takes a few milliseconds.
    constexpr int BigCalls = 2;
    constexpr int MediumCalls = 20;
    constexpr int FactoryCalls = 1000;
    const auto readNames = [](const fs::path &path, int calls) {
        return bench::TimeOf(calls, [&] {
            const auto names = model::ReadLevelNames(path);
            if (!names)
                fail("cannot read a test file");
            sink = names->size();
        });
    };
    perByte(rounds, "DATEN.DAT ReadLevelNames, per byte, 100k/10k",
            {[&] { return readNames(big, BigCalls); },
             [&] { return readNames(medium, MediumCalls); },
             [&] {
                 return readNames(factory, FactoryCalls);
             }},
            double(bigBytes.size()), double(mediumBytes.size()));
    const auto readForRewrite = [](const fs::path &path, int calls) {
        return bench::TimeOf(calls, [&] {
            const auto list = model::ReadForRewrite(path);
            if (!list)
                fail("cannot read a test file");
            sink = list->TrailerRecords.size();
        });
    };
    perByte(rounds, "DATEN.DAT ReadForRewrite, per byte, 100k/10k",
            {[&] { return readForRewrite(big, BigCalls); },
             [&] { return readForRewrite(medium, MediumCalls); },
             [&] {
                 return readForRewrite(factory, FactoryCalls);
             }},
            double(bigBytes.size()), double(mediumBytes.size()));

    // The rewrite writes back what it read, so each file keeps its size from call to call.
    const auto names = model::ReadLevelNames(factory);
    if (!names)
        fail("cannot read the test files");
    const std::vector<std::string> chosen(names->begin(), names->end());
    struct Rewrite
    {
        fs::path path;
        model::LevelList list;
        double bytes = 0;
    };
    std::vector<Rewrite> rewrites;
    for (const fs::path &path : {big, medium, factory}) {
        auto list = model::ReadForRewrite(path);
        if (!list)
            fail("cannot read the test files");
        const double bytes =
                double(model::RewriteBytes(list->NameLine, chosen, list->TrailerRecords).size());
        rewrites.push_back({path, std::move(*list), bytes});
    }
    const auto rewrite = [&](const Rewrite &r, int calls) {
        return bench::TimeOf(calls, [&] {
            if (!model::WriteRewrite(r.list.NameLine, chosen, r.list.TrailerRecords, r.path))
                fail("a rewrite failed");
        });
    };
    perByte(rounds, "DATEN.DAT WriteRewrite, per byte, 100k/10k",
            {[&] { return rewrite(rewrites[0], BigCalls); },
             [&] { return rewrite(rewrites[1], MediumCalls / 4); },
             [&] {
                 return rewrite(rewrites[2], FactoryCalls / 100);
             }},
            rewrites[0].bytes, rewrites[1].bytes);

    // These two write the same bytes whatever the old file held, and never read it; what the
    // old file's size costs them is the file system's freeing it.
    constexpr int Replacements = 10;
    const auto recreate = [](const fs::path &path) {
        return model::WriteRecreate({}, path);
    };
    const auto writeFactory = [](const fs::path &path) {
        return model::WriteFactory(path);
    };
    for (const auto &[what, writer] :
         {std::pair {"DATEN.DAT WriteRecreate, old byte, 100k/10k", +recreate},
          std::pair {"DATEN.DAT WriteFactory, old byte, 100k/10k", +writeFactory}}) {
        perByte(rounds, what,
                {[&] { return timeReplacing(Replacements, big, bigBytes, writer); },
                 [&] { return timeReplacing(Replacements, medium, mediumBytes, writer); },
                 [&] {
                     return timeReplacing(Replacements, factory, factoryBytes, writer);
                 }},
                double(bigBytes.size()), double(mediumBytes.size()));
    }

    if (!bench::WriteFile(big, bigBytes))
        fail("cannot put a test file back");
    peakMemory(rounds, big, double(bigBytes.size()));

    for (const fs::path &path : {big, medium, factory})
        fs::remove_all(path.parent_path());
    return 0;
}
