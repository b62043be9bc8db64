// Painting the field against its floor: a widget that fills the same 400 squares with plain
// rectangle fills and does nothing else. Both are rendered into an image the same way, in
// alternating rounds; "Umkehren" is measured on screen, painted and flushed, against the same
// floor widget in a bare window changing all its colours. Run under an X server for the flush.
#include "stats.h"

#include "editorwindow.h"
#include "filechooser.h"
#include "gridview.h"
#include "launcher.h"
#include "prompter.h"

#include <QApplication>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <X11/Xlib.h>

#include <array>
#include <functional>
#include <memory>

namespace {

class SilentPrompter : public ui::Prompter
{
public:
    void inform(const QString &, const QString &) override { }
    bool askYesNo(const QString &, const QString &) override { return true; }
};

/** The floor: 400 squares of 9 x 9 pixels, each one plain fill, nothing else. */
class FloorField : public QWidget
{
public:
    FloorField()
    {
        setFixedSize(161, 161);
        setAttribute(Qt::WA_OpaquePaintEvent);
        mColours.fill(QColor(192, 192, 192));
    }
    void invert()
    {
        for (QColor &c : mColours)
            c = c == QColor(Qt::black) ? QColor(192, 192, 192) : QColor(Qt::black);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (int row = 1; row <= 20; ++row) {
            for (int column = 1; column <= 20; ++column) {
                const QRect square = editor::cellRect(row, column);
                if (square.intersects(event->rect()))
                    painter.fillRect(square, mColours[std::size_t((row - 1) * 20 + column - 1)]);
            }
        }
    }

private:
    std::array<QColor, 400> mColours;
};

/** Alternating rounds of two pieces of work; the ratios of their times per round. */
void compare(const std::string &what, double target, int rounds, int repetitions,
             const std::function<void()> &ours, const std::function<void()> &floor)
{
    std::vector<double> ratios, oursTimes, floorTimes;
    for (int round = -2; round < rounds; ++round) {
        const double a = bench::timeOf(repetitions, ours);
        const double b = bench::timeOf(repetitions, floor);
        if (round < 0)
            continue;
        ratios.push_back(a / b);
        oursTimes.push_back(a * 1e6);
        floorTimes.push_back(b * 1e6);
    }
    char absolute[128];
    std::snprintf(absolute, sizeof absolute, "ours %.1f us, floor %.1f us",
                  bench::summarise(oursTimes).median, bench::summarise(floorTimes).median);
    bench::printRatio(what, bench::summarise(ratios), target, absolute);
}

/** Lets the window system take everything painted so far. */
void flushToScreen()
{
    QApplication::processEvents();
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;

    SilentPrompter prompter;
    const std::unique_ptr<editor::FileChooser> chooser = editor::createFileChooser(nullptr);
    editor::ProcessLauncher launcher;
    editor::EditorWindow window(prompter, *chooser, launcher);
    window.load();
    window.document().setWall(200, true);
    auto *field = window.findChild<editor::GridView *>();
    FloorField floor;

    QImage image(161, 161, QImage::Format_ARGB32_Premultiplied);
    const QRegion whole(0, 0, 161, 161);
    const QRegion oneCell(editor::cellRect(10, 10));
    compare(
            "full repaint of the field, into an image", 2.0, rounds, 200,
            [&] { field->render(&image, QPoint(), whole, {}); },
            [&] { floor.render(&image, QPoint(), whole, {}); });
    compare(
            "repaint of one toggled cell, into an image", 2.0, rounds, 2000,
            [&] { field->render(&image, QPoint(), oneCell, {}); },
            [&] { floor.render(&image, QPoint(), oneCell, {}); });

    QMainWindow bare;
    auto *client = new QWidget;
    client->setFixedSize(162, 209);
    auto *screenFloor = new FloorField;
    screenFloor->setParent(client);
    bare.setCentralWidget(client);
    window.show();
    bare.show();
    flushToScreen();
    auto *invert = window.findChild<QPushButton *>(QStringLiteral("Command3"));
    compare(
            "\"Umkehren\" on screen, painted and flushed", 2.0, rounds, 20,
            [&] {
                invert->click();
                flushToScreen();
            },
            [&] {
                screenFloor->invert();
                flushToScreen();
            });
    return 0;
}
