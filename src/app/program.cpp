#include "program.h"

#include "settingswindow.h"
#include "windowparts.h"

#include <QCoreApplication>

namespace app {

Program::Program(ui::Prompter &prompter)
    : mPrompter(prompter)
    , mEditor(prompter)
{
    mEditor.load();
    // Ending is immediate: no window asks anything more.
    QObject::connect(&mEditor, &editor::EditorWindow::endRequested, &mEditor,
                     [] { QCoreApplication::exit(0); });
    // "Einstellungen" hides the editor and shows the settings window; "Zurück" or closing that
    // window leads back. The settings window leads on to its selection window and back itself.
    QObject::connect(&mEditor, &editor::EditorWindow::settingsRequested, &mEditor,
                     [this] { openSettings(); });
}

Program::~Program() = default;

void Program::openSettings()
{
    if (!mSettings) {
        mSettings = std::make_unique<levellist::SettingsWindow>(mPrompter);
        QObject::connect(mSettings.get(), &levellist::SettingsWindow::editorRequested, &mEditor,
                         [this] { ui::showWindow(&mEditor); });
    }
    ui::showWindow(mSettings.get());
}

} // namespace app
