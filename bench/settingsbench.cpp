// The settings window with the largest level lists the reader accepts, against its floor:
// reading the same DATEN.DAT with ReadLevelNames, which the window cannot do without. Each is
// timed from nothing to the list shown (the window made, shown and its events done), in
// alternating rounds; the time is also held against the second a window may take to open, and
// the peak memory of a fresh process showing it against the file's size.
//   bench_settings ROUNDS FOLDER   (offscreen: QT_QPA_PLATFORM=offscreen)
#include "measure.h"
#include "stats.h"

#include "listfile.h"
#include "prompter.h"
#include "settingswindow.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

volatile std::size_t sink; // keeps the floor's result, so that the compiler keeps its work

class SilentPrompter : public ui::Prompter
{
public:
    void inform(const QString &, const QString &) override { }
    bool askYesNo(const QString &, const QString &) override { return false; }
};

/** Opens the settings window on DATEN.DAT in the current folder, as the program does. */
void showSettings()
{
    SilentPrompter prompter;
    levellist::SettingsWindow window(prompter);
    window.show();
    QApplication::processEvents();
}

std::string format(const char *pattern, double a, double b)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

void measure(int rounds, const std::string &what, const std::string &bytes)
{
    if (!bench::writeFile("DATEN.DAT", bytes))
        std::exit(1);
    const auto times = bench::rounds(
            rounds,
            {[] { return bench::timeOf(1, showSettings); },
             [] {
                 return bench::timeOf(1, [] { sink = levellist::ReadLevelNames()->size(); });
             }});
    bench::printRatio(what + ", vs reading it", bench::summarise(bench::ratios(times[0], times[1])),
                      1.5,
                      format("window %.3f s, reading %.3f s", bench::median(times[0]),
                             bench::median(times[1])));
    const std::vector<double> second(times[0].size(), 1.0);
    bench::printRatio(what + ", vs 1 s", bench::summarise(bench::ratios(times[0], second)), 1.0,
                      format("window %.3f s (of %.0f s)", bench::median(times[0]), 1.0));

    std::vector<double> showing;
    for (int round = 0; round < std::max(1, rounds / 10); ++round) {
        const double shown = bench::peakOfChild({"--peak"});
        const double idle = bench::peakOfChild({"--peak-idle"});
        if (shown <= 0 || idle <= 0)
            std::exit(1);
        showing.push_back((shown - idle) * 1024 / double(bytes.size()));
    }
    bench::printRatio(what + ", peak / size", bench::summarise(showing), 4.0,
                      format("+%.0f%% of %.0f MiB", bench::median(showing) * 100,
                             double(bytes.size()) / 1048576));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--peak") {
        showSettings();
        return bench::reportPeak();
    }
    if (argc == 2 && std::string(argv[1]) == "--peak-idle")
        return bench::reportPeak();
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_settings ROUNDS FOLDER\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return 1;
    // The largest lists the reader takes, as the review found them: one name of 60 MiB, and
    // 20 million names of one letter.
    measure(rounds, "Einstellungen, one name of 60 MiB",
            "NoName\r" + std::string(60 << 20, 'a') + "\rENDE\r\n");
    std::string many = "NoName\r";
    many.reserve(40 << 20);
    for (int name = 0; name < 20'000'000; ++name)
        many += "a\r";
    measure(rounds, "Einstellungen, 20 million names", many + "ENDE\r\n");
    fs::remove("DATEN.DAT");
    return 0;
}
