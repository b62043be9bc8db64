// The level file's reader and writer against their floors, in alternating rounds. Files are read
// through files::InputFile, as the editor reads them:
// - a 1,488-byte level (every cell but the start cells), opened, read and closed, against
//   opening, reading and closing the same file without parsing; once more through std::ifstream;
// - 100 MB of random bytes and 100 MB of cell numbers read through the reader, against memchr
//   over the same bytes in memory (the floor of touching every byte) and against reading the
//   file without parsing; the targets in MB/s become the ratio the floor's speed allows;
// - the peak memory of reading each 100 MB file against that of the small one, each read in a
//   fresh process, so the data generated here does not count;
// - the level save (WriteLevel, then files::replaceFile) on a full grid against the floor of any
//   save that survives a power cut: the same bytes written to a new file, synced, renamed over
//   the old one and the folder synced; and its time per save against a ceiling of 50 ms.
//
// usage: levelfilebench ROUNDS FOLDER   (writes its test files into FOLDER, removes them after)
//        levelfilebench --peak FILE     (reads FILE and prints this process's peak in KiB)
#include "measure.h"

#include "inputfile.h"
#include "replacefile.h"
#include "levelfile.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t BigSize = 100'000'000; // bytes; MB here are 10^6 bytes
constexpr std::size_t ChunkSize = 64 * 1024;
constexpr double RandomTarget = 1000; // MB/s
constexpr double NumbersTarget = 400; // MB/s
// Both sync the file and the folder, which takes most of the time; the save's checks of the old
// file, its private temporary name and the permission bits may add half again.
constexpr double WriterTarget = 1.5;
constexpr double SaveCeiling = 0.050; // seconds: a save the user waits for

volatile std::size_t sink; // keeps the floors' results, so that the compiler keeps their work

/** A fixed pseudo-random sequence (splitmix64), the same in every run. */
class Random
{
public:
    std::uint64_t next()
    {
        std::uint64_t z = (mState += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t mState = 20;
};

std::string randomBytes()
{
    Random random;
    std::string bytes(BigSize, '\0');
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t word = random.next();
        std::memcpy(&bytes[i], &word, sizeof word);
    }
    return bytes;
}

/** Cell numbers 1..400 at random, each followed by a lone CR, as the game's files have them. */
std::string validNumbers()
{
    Random random;
    std::string bytes;
    bytes.reserve(BigSize);
    while (bytes.size() + 4 <= BigSize) {
        bytes += std::to_string(random.next() % model::CellCount + 1);
        bytes += '\r';
    }
    return bytes;
}

/** Reads the level from a file just opened, which closes when the reading is done. */
model::LevelGrid readLevel(std::istream &&file)
{
    model::LevelGrid grid;
    model::ReadLevel(file, grid);
    return grid;
}

/** The floor of reading: a file just opened, read to its end and closed, nothing parsed. */
std::size_t readWithoutParsing(std::istream &&file, char *buffer)
{
    std::size_t total = 0;
    while (file.read(buffer, std::streamsize(ChunkSize)) || file.gcount() > 0)
        total += std::size_t(file.gcount());
    return total;
}

QString nameOf(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

/** The floor of touching every byte: memchr over the bytes, counting every NUL. */
std::size_t countNuls(const std::string &bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    std::size_t count = 0;
    while (p != end) {
        p = static_cast<const char *>(std::memchr(p, '\0', std::size_t(end - p)));
        if (!p)
            break;
        ++count;
        ++p;
    }
    return count;
}

std::string format(const char *pattern, double a, double b, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

/** The reader against reading without parsing, both on files that `open` opens. */
template<typename Open>
void smallFile(int rounds, const std::string &what, const Open &open, char *buffer)
{
    constexpr int Repetitions = 2000;
    const auto times = bench::rounds(
            rounds,
            {[&] {
                 return bench::timeOf(Repetitions, [&] { sink = readLevel(open()).wallCount(); });
             },
             [&] {
                 return bench::timeOf(Repetitions,
                                      [&] { sink = readWithoutParsing(open(), buffer); });
             }});
    bench::printRatio(what, bench::summarise(bench::ratios(times[0], times[1])), 2.0,
                      format("reader %.1f us, plain read %.1f us", bench::median(times[0]) * 1e6,
                             bench::median(times[1]) * 1e6));
}

/** Two lines: the reader against memchr and against reading the file, with targets in MB/s. */
void bigFile(int rounds, const std::string &what, const fs::path &path, const std::string &bytes,
             double targetMBps, char *buffer)
{
    const QString name = nameOf(path);
    const auto times = bench::rounds(
            rounds,
            {
                    [&] {
                        return bench::timeOf(
                                1, [&] { sink = readLevel(files::InputFile(name)).wallCount(); });
                    },
                    [&] { return bench::timeOf(1, [&] { sink = countNuls(bytes); }); },
                    [&] {
                        return bench::timeOf(1, [&] {
                            sink = readWithoutParsing(files::InputFile(name), buffer);
                        });
                    },
            });
    const auto mbps = [&](const std::vector<double> &seconds) {
        return double(bytes.size()) / 1e6 / bench::median(seconds);
    };
    const double reader = mbps(times[0]);
    const double memchrSpeed = mbps(times[1]);
    const double plainSpeed = mbps(times[2]);
    // The reader may take this many times as long as its floor and still make its target.
    bench::printRatio(what + ", vs memchr", bench::summarise(bench::ratios(times[0], times[1])),
                      memchrSpeed / targetMBps,
                      format("reader %.0f MB/s (target %.0f), memchr %.0f MB/s", reader, targetMBps,
                             memchrSpeed));
    bench::printRatio(what + ", vs plain read", bench::summarise(bench::ratios(times[0], times[2])),
                      plainSpeed / targetMBps,
                      format("reader %.0f MB/s (target %.0f), plain read %.0f MB/s", reader,
                             targetMBps, plainSpeed));
}

void peakMemory(int rounds, const fs::path &small, const fs::path &random, const fs::path &valid)
{
    std::vector<double> smallKiB, randomKiB, validKiB;
    for (int round = -1; round < rounds; ++round) {
        const double s = bench::peakOfChild({"--peak", small.string()});
        const double r = bench::peakOfChild({"--peak", random.string()});
        const double v = bench::peakOfChild({"--peak", valid.string()});
        if (s <= 0 || r <= 0 || v <= 0) {
            std::fprintf(stderr, "levelfilebench: a child reading a file failed\n");
            std::exit(1);
        }
        if (round < 0)
            continue;
        smallKiB.push_back(s);
        randomKiB.push_back(r);
        validKiB.push_back(v);
    }
    const double smallMiB = bench::median(smallKiB) / 1024;
    bench::printRatio(
            "level reader peak memory, 100 MB random", //
            bench::summarise(bench::ratios(randomKiB, smallKiB)), 1.05,
            format("%.2f MiB, small file %.2f MiB", bench::median(randomKiB) / 1024, smallMiB));
    bench::printRatio(
            "level reader peak memory, 100 MB numbers",
            bench::summarise(bench::ratios(validKiB, smallKiB)), 1.05,
            format("%.2f MiB, small file %.2f MiB", bench::median(validKiB) / 1024, smallMiB));
}

void writer(int rounds, const fs::path &folder, const model::LevelGrid &grid)
{
    constexpr int Repetitions = 50; // each save waits for the disk twice
    const fs::path ours = folder / "WRITTEN.KVR";
    const fs::path plain = folder / "PLAIN.KVR";
    const QString oursName = QString::fromStdString(ours.string());
    const std::string bytes = model::WriteLevel(grid);
    bench::writeFile(ours, bytes);
    bench::writeFile(plain, bytes);
    bool failed = false;
    const auto times = bench::rounds(
            rounds,
            {[&] {
                 return bench::timeOf(Repetitions, [&] {
                     failed |= !files::replaceFile(oursName, model::WriteLevel(grid)).succeeded();
                 });
             },
             [&] {
                 return bench::timeOf(Repetitions,
                                      [&] { failed |= !bench::durableWrite(plain, bytes); });
             }});
    if (failed) {
        std::fprintf(stderr, "levelfilebench: writing a level failed\n");
        std::exit(1);
    }
    const double saveMs = bench::median(times[0]) * 1e3;
    bench::printRatio("level save, full grid, vs synced plain write",
                      bench::summarise(bench::ratios(times[0], times[1])), WriterTarget,
                      format("save %.2f ms, write, sync, rename, sync folder %.2f ms", saveMs,
                             bench::median(times[1]) * 1e3));
    const std::vector<double> ceiling(times[0].size(), SaveCeiling);
    bench::printRatio("level save, full grid, vs 50 ms",
                      bench::summarise(bench::ratios(times[0], ceiling)), 1.0,
                      format("save %.2f ms, slowest round %.2f ms", saveMs,
                             bench::summarise(times[0]).max * 1e3));
    fs::remove(ours);
    fs::remove(plain);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        sink = readLevel(files::InputFile(nameOf(argv[2]))).wallCount();
        return bench::reportPeak();
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelfilebench ROUNDS FOLDER\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const fs::path folder = fs::absolute(argv[2]);

    model::LevelGrid full;
    full.FillAll(); // cells 4..400: the largest level the editor writes, 1,488 bytes
    const fs::path small = folder / "FULL.KVR";
    const fs::path random = folder / "RANDOM.KVR";
    const fs::path valid = folder / "NUMBERS.KVR";
    const std::string randomData = randomBytes();
    const std::string validData = validNumbers();
    if (!bench::writeFile(small, model::WriteLevel(full)) || !bench::writeFile(random, randomData)
        || !bench::writeFile(valid, validData)) {
        std::fprintf(stderr, "levelfilebench: cannot write the test files into %s\n",
                     folder.c_str());
        return 1;
    }
    const auto buffer = std::make_unique<char[]>(ChunkSize);

    const QString smallName = nameOf(small);
    const auto inputFile = [&] {
        return files::InputFile(smallName); // as the editor opens a level
    };
    const auto standardFile = [&] {
        return std::ifstream(small, std::ios::binary);
    };
    smallFile(rounds, "level reader, 1,488-byte file, open to close", inputFile, buffer.get());
    smallFile(rounds, "level reader, 1,488-byte file, std::ifstream", standardFile, buffer.get());
    bigFile(rounds, "level reader, 100 MB random", random, randomData, RandomTarget, buffer.get());
    bigFile(rounds, "level reader, 100 MB numbers", valid, validData, NumbersTarget, buffer.get());
    peakMemory(rounds, small, random, valid);
    writer(rounds, folder, full);

    for (const fs::path &path : {small, random, valid})
        fs::remove(path);
    return 0;
}
