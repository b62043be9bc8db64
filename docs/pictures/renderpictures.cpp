// Renders the program's windows into the PNG files the README shows, with the offscreen
// platform, so that the pictures never go stale: cmake --build build --target pictures
#include "editor/editorwindow.h"
#include "levellist/selectionwindow.h"
#include "levellist/settingswindow.h"
#include "model/levelfile.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <fstream>

namespace {

bool save(QWidget &window, const QDir &folder, const QString &name)
{
    window.show();
    QApplication::processEvents();
    const QString path = folder.filePath(name);
    if (!window.grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << "wrote " << path << '\n';
    return true;
}

/** Picks the list's entry `row` with Enter, as a user would. */
void pick(QListWidget *files, int row)
{
    files->setCurrentRow(row);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(files, &press);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: renderpictures PICTURE-FOLDER EXAMPLES-FOLDER\n";
        return 2;
    }
    const QDir pictures(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const QDir examples(QString::fromLocal8Bit(argv[2]));

    // The windows show what lies in the current folder: the shipped examples.
    QTemporaryDir work;
    for (const QString &name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), QDir(work.path()).filePath(name));
    QDir::setCurrent(work.path());

    ui::MessageBoxPrompter prompter;
    editor::EditorWindow editorWindow(prompter);
    editorWindow.load();
    std::ifstream level("IRRGANG1.KVR", std::ios::binary);
    model::ReadLevel(level, editorWindow.grid());
    editorWindow.RedrawGrid();
    bool ok = save(editorWindow, pictures, QStringLiteral("editor.png"));

    levellist::SettingsWindow settings(prompter);
    ok &= save(settings, pictures, QStringLiteral("settings.png"));

    settings.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    levellist::SelectionWindow *selection = settings.selectionWindow();
    auto *files = selection->findChild<QListWidget *>(QStringLiteral("File1"));
    pick(files, 0);
    pick(files, 2);
    ok &= save(*selection, pictures, QStringLiteral("selection.png"));

    auto box = ui::createMessageBox(nullptr, QStringLiteral("Füllen"),
                                    QStringLiteral("Sind sie sicher?"),
                                    QMessageBox::Yes | QMessageBox::No);
    ok &= save(*box, pictures, QStringLiteral("messagebox.png"));
    return ok ? 0 : 1;
}
