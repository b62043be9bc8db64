#pragma once

#include "editorwindow.h"

#include <memory>

namespace ui {
class Prompter;
}

namespace levellist {
class SettingsWindow;
}

namespace app {

/**
 * The program's windows: the editor window, loaded at once, and the settings window, created
 * when "Einstellungen" is first chosen and kept from then on, with the selection window behind it.
 */
class Program
{
public:
    explicit Program(ui::Prompter &prompter);
    ~Program();

    editor::EditorWindow &editorWindow() { return mEditor; }
    /** The settings window, once the first "Einstellungen" has created it. */
    levellist::SettingsWindow *settingsWindow() const { return mSettings.get(); }

private:
    void openSettings();

    ui::Prompter &mPrompter;
    editor::EditorWindow mEditor;
    std::unique_ptr<levellist::SettingsWindow> mSettings;
};

} // namespace app
