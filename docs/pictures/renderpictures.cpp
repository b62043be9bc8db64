// Renders the program's windows into the PNG files the README and the manual show, with the
// offscreen platform, so that the pictures never go stale: cmake --build build --target pictures
#include "editorwindow.h"
#include "program.h"
#include "selectionwindow.h"
#include "settingswindow.h"
#include "levelfile.h"
#include "levelpicture.h"
#include "prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolTip>

#include <fstream>

namespace {

// QImage::save takes the file format from the suffix of `name`, so a name needs its ".png". A
// failure is reported and returned, not fatal, so the caller can go on to its other pictures.
bool saveImage(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << "wrote " << path << '\n';
    return true;
}

bool save(QWidget &window, const QDir &folder, const QString &name)
{
    // The events are handled before the grab, so that the layout has settled when the window is
    // drawn. The grab leaves out any title bar, and the window stays shown afterwards.
    window.show();
    QApplication::processEvents();
    return saveImage(window.grab().toImage(), folder, name);
}

/** The window with the tooltip of File1's entry `row` over it, as the pointer resting there. */
bool saveToolTip(QWidget &window, QListWidget *files, int row, const QDir &folder,
                 const QString &name)
{
    window.show();
    QApplication::processEvents();
    QWidget *viewport = files->viewport();
    // visualItemRect counts from the viewport's corner, and the viewport is also the widget that
    // gets the tooltip event, so `at` serves as its local position unchanged.
    const QPoint at = files->visualItemRect(files->item(row)).center();
    QHelpEvent rest(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &rest);
    QApplication::processEvents();
    QWidget *tip = nullptr;
    // QToolTip hands out no pointer to its widget, whose class is private to Qt; so it is sought
    // by class name among the top-level widgets, passing over a hidden one.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    if (!tip) {
        QTextStream(stderr) << "no tooltip shown for " << name << '\n';
        return false;
    }
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QRect windowPlace(QPoint(0, 0), window.size());
    const QRect tipPlace(tip->mapToGlobal(QPoint(0, 0)) - origin, tip->size());
    // The tip may reach past any edge of the window. For a 300 x 200 window and a 100 x 30 tip at
    // (-10, 190), the whole is 310 x 220 from (-10, 0); subtracting that corner draws the window
    // at (10, 0) and the tip at (0, 190).
    const QRect whole = windowPlace | tipPlace;
    QImage image(whole.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; what neither the window nor the tip covers stays
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(windowPlace.topLeft() - whole.topLeft(), window.grab());
    painter.drawPixmap(tipPlace.topLeft() - whole.topLeft(), tip->grab());
    painter.end();
    QToolTip::hideText();
    return saveImage(image, folder, name);
}

/** Each example level as zizoravir-thumbnailer -s 128 draws it. */
bool saveThumbnails(const QDir &examples, const QDir &folder)
{
    bool ok = true;
    for (const QString &name : examples.entryList({QStringLiteral("*.KVR")}, QDir::Files)) {
        const std::optional<model::LevelGrid> grid =
                picture::readLevelForPicture(examples.filePath(name));
        if (!grid) {
            QTextStream(stderr) << "cannot read " << examples.filePath(name) << '\n';
            ok = false;
            // One unreadable level makes the result false, but the rest are still drawn.
            continue;
        }
        const QImage thumbnail = picture::levelPicture(*grid, picture::cellSizeFor(128));
        // `&=` evaluates its right side even when `ok` is already false, which `&&` would not.
        // IRRGANG1.KVR becomes thumbnail-IRRGANG1.png.
        ok &= saveImage(thumbnail, folder,
                        QStringLiteral("thumbnail-%1.png").arg(QFileInfo(name).baseName()));
    }
    return ok;
}

/** Picks the list's entry `row` with Enter, as a user would. */
void pick(QListWidget *files, int row)
{
    // The key acts on the current entry, so the row is set first. sendEvent returns only once the
    // press is handled, so `press` may live on the stack.
    files->setCurrentRow(row);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(files, &press);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: renderpictures PICTURE-FOLDER EXAMPLES-FOLDER\n";
        return 2;
    }
    // Made absolute before the current folder changes below; a relative path would then lead into
    // the temporary folder.
    const QDir pictures(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QDir examples(QString::fromLocal8Bit(argv[2]));

    // The windows show what lies in the current folder: the shipped examples.
    QTemporaryDir work;
    for (const QString &name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), QDir(work.path()).filePath(name));
    QDir::setCurrent(work.path());

    ui::MessageBoxPrompter prompter;
    app::Program program(prompter);
    editor::EditorWindow &editorWindow = program.editorWindow();
    std::ifstream level("IRRGANG1.KVR", std::ios::binary);
    model::LevelGrid grid;
    model::ReadLevel(level, grid);
    editorWindow.document().setGrid(grid);
    bool ok = save(editorWindow, pictures, QStringLiteral("editor.png"));

    // The signal is handled within trigger(), so the program has created the settings window by
    // the next line; before that, settingsWindow() is null.
    editorWindow.findChild<QAction *>(QStringLiteral("einstell"))->trigger();
    levellist::SettingsWindow &settings = *program.settingsWindow();
    ok &= save(settings, pictures, QStringLiteral("settings.png"));

    // Likewise, click() returns with the selection window created and the settings window hidden.
    settings.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    levellist::SelectionWindow *selection = program.selectionWindow();
    auto *files = selection->findChild<QListWidget *>(QStringLiteral("File1"));
    // Rows count from 0: the first and third entries are picked, and the tooltip is shown over the
    // second.
    pick(files, 0);
    pick(files, 2);
    ok &= save(*selection, pictures, QStringLiteral("selection.png"));
    ok &= saveToolTip(*selection, files, 1, pictures, QStringLiteral("tooltip.png"));
    ok &= saveThumbnails(examples, pictures);

    auto box = ui::createMessageBox(nullptr, QStringLiteral("Füllen"),
                                    QStringLiteral("Sind sie sicher?"),
                                    QMessageBox::Yes | QMessageBox::No);
    // show() does not wait for an answer as exec() would, so the box can be grabbed unattended.
    ok &= save(*box, pictures, QStringLiteral("messagebox.png"));
    return ok ? 0 : 1;
}
