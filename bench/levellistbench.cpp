// The readers and writers of the game's level list DATEN.DAT on files with 100,000 and 10,000
// records after "ENDE" and on the file as the game ships it, in alternating rounds:
// - each reader and writer: time per byte on the 100,000-record file against that on the
//   10,000-record one, which is 1 when the time grows with the size and no faster. The factory
//   file's time per call is shown beside it; it is mostly opening, closing and replacing, so
//   against it every large file would look cheap per byte. The writers that never read the old
//   file (recreate, factory) count the old file's bytes: its size costs them only its freeing.
// - the factory reset on the shipped file against the floor of any save that survives a power
//   cut: the same bytes written to a new file, synced, renamed over the old one and the folder
//   synced;
// - the peak memory of reading the 100,000-record file, in a fresh process, less that of a fresh
//   process that reads nothing, against the file's size.
//
// usage: levellistbench ROUNDS FOLDER   (writes its test files into FOLDER, removes them after)
//        levellistbench --peak FILE     (reads FILE and prints this process's peak in KiB)
//        levellistbench --peak-idle     (prints the peak of a process that reads nothing)
#include "measure.h"

#include "inputfile.h"
#include "replacefile.h"
#include "levellistfile.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr double LinearTarget = 1.5;
// Both sync the file and the folder, which takes most of the time; the reset's checks of the old
// file, its private temporary name and the permission bits may add half again.
constexpr double WriterTarget = 1.5;
constexpr int Replacements = 10; // calls of each writer per round and file

volatile std::size_t sink;

/** The factory file with more records of the game's kind after "ENDE": a name and a score. */
std::string withTrailer(int records)
{
    std::string bytes = model::factoryBytes();
    for (int i = 0; i < records; ++i)
        bytes += "Spieler" + std::to_string(i) + "---" + std::to_string(i % 977) + "\r\n";
    return bytes;
}

QString nameOf(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

/** The level names as the settings window reads them. */
std::optional<model::RecordList> readNames(const fs::path &path)
{
    files::InputFile file(nameOf(path));
    if (!file.isOpen())
        return std::nullopt;
    return model::ReadLevelNames(file);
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
    const auto times = bench::rounds(rounds, {work.big, work.medium, work.factory});
    bench::printRatio(
            what, bench::summarise(bench::ratios(times[0], times[1], mediumBytes / bigBytes)),
            LinearTarget,
            format("%.2f ns/byte at 100k, %.2f at 10k; factory %.1f us",
                   bench::median(times[0]) * 1e9 / bigBytes,
                   bench::median(times[1]) * 1e9 / mediumBytes, bench::median(times[2]) * 1e6));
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
                     const std::function<bool(const fs::path &)> &write)
{
    double seconds = 0;
    for (int i = 0; i < repetitions; ++i) {
        if (!writeSettled(path, bytes))
            fail("cannot put a test file back");
        const auto start = std::chrono::steady_clock::now();
        if (!write(path))
            fail("a writer failed");
        seconds += bench::secondsSince(start);
    }
    return seconds / repetitions;
}

void factoryReset(int rounds, const fs::path &path)
{
    constexpr int Resets = 50; // each waits for the disk twice
    const fs::path plain = path.parent_path() / "PLAIN.DAT";
    const std::string bytes = model::factoryBytes();
    bool failed = false;
    const auto times = bench::rounds(
            rounds,
            {[&] {
                 return bench::timeOf(Resets, [&] {
                     failed |= !files::replaceFile(nameOf(path), model::factoryBytes()).succeeded();
                 });
             },
             [&] {
                 return bench::timeOf(Resets,
                                      [&] { failed |= !bench::durableWrite(plain, bytes); });
             }});
    if (failed)
        fail("a factory reset failed");
    bench::printRatio("DATEN.DAT factory reset, vs synced write",
                      bench::summarise(bench::ratios(times[0], times[1])), WriterTarget,
                      format("reset %.2f ms, write, sync, rename, sync folder %.2f ms",
                             bench::median(times[0]) * 1e3, bench::median(times[1]) * 1e3));
    fs::remove(plain);
}

void peakMemory(int rounds, const fs::path &path, double fileBytes)
{
    std::vector<double> reading, idle;
    for (int round = -1; round < rounds; ++round) {
        const double r = bench::peakOfChild({"--peak", path.string()});
        const double i = bench::peakOfChild({"--peak-idle"});
        if (r <= 0 || i <= 0)
            fail("a child reading the file failed");
        if (round < 0)
            continue;
        reading.push_back((r - i) * 1024);
        idle.push_back(i / 1024);
    }
    const std::vector<double> size(reading.size(), fileBytes);
    bench::printRatio("DATEN.DAT read, 100,000 records: peak / size",
                      bench::summarise(bench::ratios(reading, size)), 2.0,
                      format("+%.2f MiB for %.2f MiB, idle process %.2f MiB",
                             bench::median(reading) / 1048576, fileBytes / 1048576,
                             bench::median(idle)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        const auto names = readNames(argv[2]);
        if (!names)
            return 1;
        sink = names->size();
        return bench::reportPeak();
    }
    if (argc == 2 && std::string(argv[1]) == "--peak-idle")
        return bench::reportPeak();
    if (argc != 3) {
        std::fprintf(stderr, "usage: levellistbench ROUNDS FOLDER\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const fs::path folder = fs::absolute(argv[2]);
    // Each in its own folder under the name the game reads.
    const fs::path big = folder / "BIG" / model::LevelListFileName;
    const fs::path medium = folder / "MEDIUM" / model::LevelListFileName;
    const fs::path factory = folder / "FACTORY" / model::LevelListFileName;
    const std::string bigBytes = withTrailer(100'000);
    const std::string mediumBytes = withTrailer(10'000);
    const std::string factoryBytes = model::factoryBytes();
    for (const auto &[path, bytes] : {std::pair {big, bigBytes}, std::pair {medium, mediumBytes},
                                      std::pair {factory, factoryBytes}}) {
        fs::create_directories(path.parent_path());
        if (!bench::writeFile(path, bytes))
            fail("cannot write the test files");
    }

    // Repetitions per round, so that each case takes a few milliseconds.
    constexpr int BigCalls = 2;
    constexpr int MediumCalls = 20;
    constexpr int FactoryCalls = 1000;
    const auto timeReading = [](const fs::path &path, int calls) {
        return bench::timeOf(calls, [&] {
            const auto names = readNames(path);
            if (!names)
                fail("cannot read a test file");
            sink = names->size();
        });
    };
    perByte(rounds, "DATEN.DAT ReadLevelNames, per byte, 100k/10k",
            {[&] { return timeReading(big, BigCalls); },
             [&] { return timeReading(medium, MediumCalls); },
             [&] {
                 return timeReading(factory, FactoryCalls);
             }},
            double(bigBytes.size()), double(mediumBytes.size()));

    // The rewrite reads the old file while it writes the new one. Each call starts from the test
    // file again, as the other writers do: the rewrite adds an empty record at the end.
    const auto names = readNames(factory);
    if (!names)
        fail("cannot read the test files");
    const std::vector<std::string> chosen(names->begin(), names->end());
    const auto rewrite = [&chosen](const fs::path &path) {
        files::InputFile old(nameOf(path));
        return old.isOpen() && files::replaceFile(nameOf(path), [&](std::ostream &out) {
                                   return model::WriteRewrite(old, chosen, out);
                               }).succeeded();
    };
    // These two write the same bytes whatever the old file held, and never read it; what the
    // old file's size costs them is the file system's freeing it.
    const auto recreate = [](const fs::path &path) {
        return files::replaceFile(nameOf(path), model::recreateBytes({})).succeeded();
    };
    const auto writeFactory = [](const fs::path &path) {
        return files::replaceFile(nameOf(path), model::factoryBytes()).succeeded();
    };
    using Writer = std::function<bool(const fs::path &)>;
    for (const auto &[what, writer] :
         {std::pair<const char *, Writer> {"DATEN.DAT WriteRewrite, per byte, 100k/10k", rewrite},
          std::pair<const char *, Writer> {"DATEN.DAT WriteRecreate, old byte, 100k/10k", recreate},
          std::pair<const char *, Writer> {"DATEN.DAT WriteFactory, old byte, 100k/10k",
                                           writeFactory}}) {
        perByte(rounds, what,
                {[&] { return timeReplacing(Replacements, big, bigBytes, writer); },
                 [&] { return timeReplacing(Replacements, medium, mediumBytes, writer); },
                 [&] {
                     return timeReplacing(Replacements, factory, factoryBytes, writer);
                 }},
                double(bigBytes.size()), double(mediumBytes.size()));
    }
    factoryReset(rounds, factory);

    if (!bench::writeFile(big, bigBytes))
        fail("cannot put a test file back");
    peakMemory(rounds, big, double(bigBytes.size()));

    for (const fs::path &path : {big, medium, factory})
        fs::remove_all(path.parent_path());
    return 0;
}
