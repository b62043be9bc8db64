#include "program.h"

#include "filechooser.h"
#include "selectionwindow.h"
#include "settingswindow.h"
#include "windowparts.h"

#include <QCoreApplication>

namespace app {

Program::Program(ui::Prompter &prompter)
    : mPrompter(prompter)
    , mFileChooser(editor::createFileChooser(nullptr))
    , mEditor(prompter, *mFileChooser, mLauncher)
{
    mEditor.load();
    // Ending is immediate: no window asks anything more.
    QObject::connect(&mEditor, &editor::EditorWindow::endRequested, &mEditor,
                     [] { QCoreApplication::exit(0); });
    // "Einstellungen" hides the editor and shows the settings window; "Zurück" or closing that
    // window leads back, "Ändern" on to the selection window, which leads back to it.
    QObject::connect(&mEditor, &editor::EditorWindow::settingsRequested, &mEditor,
                     [this] { showSettings(&mEditor); });
}

Program::~Program() = default;

void Program::showSettings(QWidget *instead)
{
    instead->hide();
    if (!mSettings) {
        mSettings = std::make_unique<levellist::SettingsWindow>(mPrompter);
        QObject::connect(mSettings.get(), &levellist::SettingsWindow::editorRequested, &mEditor,
                         [this] {
                             mSettings->hide();
                             ui::showWindow(&mEditor);
                         });
        QObject::connect(mSettings.get(), &levellist::SettingsWindow::selectionRequested, &mEditor,
                         [this] { showSelection(); });
    }
    ui::showWindow(mSettings.get());
}

void Program::showSelection()
{
    mSettings->hide();
    if (!mSelection) {
        mSelection = std::make_unique<levellist::SelectionWindow>(mPrompter);
        QObject::connect(mSelection.get(), &levellist::SelectionWindow::settingsRequested, &mEditor,
                         [this] { showSettings(mSelection.get()); });
    }
    ui::showWindow(mSelection.get());
}

} // namespace app
