#pragma once

#include "leveldocument.h"
#include "levelgrid.h"

#include <QMainWindow>

#include <memory>

class QTimer;

namespace ui {
class Prompter;
}

namespace editor {

class FileChooser;
class FileCommands;
class GridView;
class HiddenTextBox;
class Launcher;

/**
 * The editor window: the field with its three bulk buttons and the menu bar. It owns the level
 * being edited for the whole run, whose field shows every change by itself.
 */
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    /**
     * Questions and messages go through `prompter`, "Laden" and "Speichern" ask `chooser` for
     * names (its dialogs over this window), "Neu" starts the new copy through `launcher`; all
     * three must outlive the window.
     */
    EditorWindow(ui::Prompter &prompter, FileChooser &chooser, Launcher &launcher,
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    /** Builds the field's cells and empties the grid. */
    void load();

    /** The level being edited: a change there shows on the field at once. */
    document::LevelDocument &document() { return mDocument; }
    const model::LevelGrid &grid() const { return mDocument.grid(); }

signals:
    /** "Einstellungen": the settings window is to be shown in place of the editor. */
    void settingsRequested();
    /** The user chose to end, or "Neu" started a new copy: the program is to end at once. */
    void endRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createMenus();
    void createControls();

    void pressAt(int xTwips, int yTwips);
    /** A left click on cell n, by the mouse or by assistive technology. */
    void pressCell(model::CellNumber n);
    void fillAll();
    void emptyAll();
    void invertAll();
    bool confirmQuit();
    void showHelp();
    void showAbout();
    void focusTextBox();

    /** The program's prompter, with its boxes over this window. */
    std::unique_ptr<ui::Prompter> mPrompter;
    /** The program's file chooser, with its dialogs over this window. */
    std::unique_ptr<FileChooser> mFileChooser;
    document::LevelDocument mDocument;

    GridView *mField = nullptr;
    HiddenTextBox *mTextBox = nullptr;
    QTimer *mFocusTimer = nullptr;
    bool mShownBefore = false;

    std::unique_ptr<FileCommands> mFileCommands;
};

} // namespace editor
