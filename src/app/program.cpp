/*
 * Loads the editor window during construction and creates the settings window on the first
 * request, giving it a callback that brings the editor back to the screen.
 */
#include "program.h"

#include "settingswindow.h"
#include "windowparts.h"

namespace app {

Program::Program(ui::Prompter &prompter)
    : mPrompter(prompter)
    , mEditor(prompter)
{
    mEditor.load();
    mEditor.setShowSettings([this] { openSettings(); });
}

Program::~Program() = default;

void Program::openSettings()
{
    if (!mSettings) {
        mSettings = std::make_unique<levellist::SettingsWindow>(mPrompter);
        mSettings->setShowEditor([this] { ui::showWindow(&mEditor); });
    }
    ui::showWindow(mSettings.get());
}

} // namespace app
