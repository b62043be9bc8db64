#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace document {
class LevelDocument;
}

namespace ui {
class Prompter;
}

namespace editor {

class FileChooser;
class Launcher;

/**
 * "Speichern", "Laden" and "Neu" of the editor's "Datei" menu, on the level document. Names come
 * from a FileChooser, messages go through the Prompter, and a new copy of the program is started
 * by a Launcher, so that each of them can be answered by a test.
 */
class FileCommands : public QObject
{
    Q_OBJECT

public:
    /** All four must outlive the commands. */
    FileCommands(ui::Prompter &prompter, document::LevelDocument &document, FileChooser &chooser,
                 Launcher &launcher);

    /** Asks for a name until one passes the checks or the user cancels, then saves there. */
    void saveLevel();
    /** Asks for a name until one passes the checks or the user cancels, then loads it. */
    void loadLevel();
    /** Asks, starts a new copy of the editor and ends this one. */
    void startNew();

signals:
    /** "Neu" is done with this copy: the program is to end at once, asking nothing. */
    void endRequested();

private:
    std::optional<QString> askName(bool saving);

    ui::Prompter &mPrompter;
    document::LevelDocument &mDocument;
    FileChooser &mChooser;
    Launcher &mLauncher;
};

} // namespace editor
