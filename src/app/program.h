#pragma once

#include "editorwindow.h"
#include "launcher.h"

#include <memory>

namespace ui {
class Prompter;
}

namespace editor {
class FileChooser;
}

namespace levellist {
class SelectionWindow;
class SettingsWindow;
} // namespace levellist

namespace app {

/**
 * The program's windows and the one place that leads from one to the next: the editor window,
 * loaded at once, and the settings window, created when "Einstellungen" is first chosen and kept
 * from then on, and the selection window, created at the first "Ändern" and kept too. The windows
 * only ask for another window; the program hides the one and shows the other. It owns the file
 * chooser and the launcher the editor asks.
 */
class Program
{
public:
    explicit Program(ui::Prompter &prompter);
    ~Program();

    editor::EditorWindow &editorWindow() { return mEditor; }
    /** The settings window, once the first "Einstellungen" has created it. */
    levellist::SettingsWindow *settingsWindow() const { return mSettings.get(); }
    /** The selection window, once the first "Ändern" has created it. */
    levellist::SelectionWindow *selectionWindow() const { return mSelection.get(); }

private:
    void showSettings(QWidget *instead);
    void showSelection();

    ui::Prompter &mPrompter;
    std::unique_ptr<editor::FileChooser> mFileChooser;
    editor::ProcessLauncher mLauncher;
    editor::EditorWindow mEditor;
    std::unique_ptr<levellist::SettingsWindow> mSettings;
    std::unique_ptr<levellist::SelectionWindow> mSelection;
};

} // namespace app
