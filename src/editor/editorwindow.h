#pragma once

#include "levelgrid.h"

#include <QColor>
#include <QMainWindow>

#include <functional>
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
class ProcessLauncher;

/**
 * The editor window: the field with its three bulk buttons and the menu bar. It owns the level
 * being edited for the whole run.
 */
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit EditorWindow(ui::Prompter &prompter, QWidget *parent = nullptr);
    ~EditorWindow() override;

    /** Sets the colours, builds the field's cells, empties the grid and draws it. */
    void load();

    model::LevelGrid &grid() { return mGrid; }
    const model::LevelGrid &grid() const { return mGrid; }
    /** Repaints all 400 cells from the grid; called after any change of many cells. */
    void RedrawGrid();

    /** How the program ends; QCoreApplication::exit(0) unless a test says otherwise. */
    void setEndProgram(std::function<void()> endProgram);
    /** Shows the settings window; without one, "Einstellungen" does nothing. */
    void setShowSettings(std::function<void()> showSettings);

    /**
     * "Neu", "Laden" and "Speichern"; they use the real file dialog and start the real program
     * unless a test gives them others.
     */
    FileCommands &fileCommands() { return *mFileCommands; }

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
    void openSettings();
    void focusTextBox();

    /** The program's prompter, with its boxes over this window. */
    std::unique_ptr<ui::Prompter> mPrompter;
    model::LevelGrid mGrid;
    QColor mEmptyColour;
    QColor mWallColour;
    QColor mStartColour;

    GridView *mField = nullptr;
    HiddenTextBox *mTextBox = nullptr;
    QTimer *mFocusTimer = nullptr;
    bool mShownBefore = false;

    std::function<void()> mEndProgram;
    std::function<void()> mShowSettings;

    std::unique_ptr<FileChooser> mFileDialog;
    std::unique_ptr<ProcessLauncher> mProcessLauncher;
    std::unique_ptr<FileCommands> mFileCommands;
};

} // namespace editor
