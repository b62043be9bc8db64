#pragma once

#include <QString>

#include <functional>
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
class FileCommands
{
public:
    FileCommands(ui::Prompter &prompter, model::LevelGrid &grid, FileChooser &chooser,
                 Launcher &launcher);

    void setFileChooser(FileChooser &chooser) { mChooser = &chooser; }
    void setLauncher(Launcher &launcher) { mLauncher = &launcher; }
    /** Repaints the field after a level was loaded. */
    void setRedrawGrid(std::function<void()> redrawGrid) { mRedrawGrid = std::move(redrawGrid); }
    /** Ends the program at once, asking nothing; the editor window says how. */
    void setEndProgram(std::function<void()> endProgram) { mEndProgram = std::move(endProgram); }

    /** Asks for a name until one passes the checks or the user cancels, then saves there. */
    void saveLevel();
    /** Asks for a name until one passes the checks or the user cancels, then loads it. */
    void loadLevel();
    /** Asks, starts a new copy of the editor and ends this one. */
    void startNew();

private:
    std::optional<QString> askName(bool saving);
    void endProgram();

    ui::Prompter &mPrompter;
    model::LevelGrid &mGrid;
    FileChooser *mChooser;
    Launcher *mLauncher;
    std::function<void()> mRedrawGrid;
    std::function<void()> mEndProgram;
};

} // namespace editor
