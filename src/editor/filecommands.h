#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace model {
class LevelGrid;
}

namespace ui {
class Prompter;
}

namespace editor {

class FileChooser;
class Launcher;

/**
 * "Speichern", "Laden" and "Neu" of the editor's "Datei" menu. Names come from a FileChooser,
 * messages go through the Prompter, and a new copy of the program is started by a Launcher,
 * so that each of them can be answered by a test.
 */
class FileCommands : public QObject
{
    Q_OBJECT

public:
    FileCommands(ui::Prompter &prompter, model::LevelGrid &grid, FileChooser &chooser,
                 Launcher &launcher);

    void setFileChooser(FileChooser &chooser) { mChooser = &chooser; }
    void setLauncher(Launcher &launcher) { mLauncher = &launcher; }

    /** Asks for a name until one passes the checks or the user cancels, then saves there. */
    void saveLevel();
    /** Asks for a name until one passes the checks or the user cancels, then loads it. */
    void loadLevel();
    /** Asks, starts a new copy of the editor and ends this one. */
    void startNew();

signals:
    /** "Laden" has put a level into the grid; the field is to be repainted. */
    void levelLoaded();
    /** "Neu" is done with this copy: the program is to end at once, asking nothing. */
    void endRequested();

private:
    std::optional<QString> askName(bool saving);

    ui::Prompter &mPrompter;
    model::LevelGrid &mGrid;
    FileChooser *mChooser;
    Launcher *mLauncher;
};

} // namespace editor
