// Renders the program's windows into the PNG files the README shows, with the offscreen
// platform, so that the pictures never go stale: cmake --build build --target pictures
#include "editor/editorwindow.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: renderpictures FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    ui::MessageBoxPrompter prompter;
    editor::EditorWindow editorWindow(prompter);
    editorWindow.load();
    // A small level, so that walls show beside the start cells.
    for (model::CellNumber n : {4, 5, 6, 26, 46, 66, 67, 68, 69, 110, 130, 150, 170, 171, 172})
        editorWindow.grid().SetWall(n, true);
    editorWindow.RedrawGrid();

    return save(editorWindow, folder, QStringLiteral("editor.png")) ? 0 : 1;
}
