#pragma once

#include <QFileDialog>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace editor {

/**
 * The one entry of the file dialog's filter list. The dialog shows its name alone, without the
 * pattern.
 */
inline const QString LevelFilter = QStringLiteral("Räume für Kavro 1.00 (*.KVR)");

/** What the name box holds when a dialog opens. */
inline const QString LevelPattern = QStringLiteral("*.KVR");

/**
 * Asks the user for the name of a level file. The file commands check every name that comes
 * back themselves; tests answer from a script.
 */
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    /** The full path of the file to save to, or nothing when the user cancelled. */
    virtual std::optional<QString> askSaveName() = 0;
    /** The full path of the file to load, or nothing when the user cancelled. */
    virtual std::optional<QString> askOpenName() = 0;

    /**
     * The chooser a window asks through, whose dialogs belong to that window. This one passes
     * every question on to this chooser, which shows no dialog of its own.
     */
    virtual std::unique_ptr<FileChooser> forWindow(QWidget *window);
};

/**
 * Qt's own file dialog (createFileDialog), with German texts. It starts in the current folder,
 * and after a name has come back in that name's folder.
 */
class DialogFileChooser : public FileChooser
{
public:
    explicit DialogFileChooser(QWidget *parent = nullptr);

    std::optional<QString> askSaveName() override;
    std::optional<QString> askOpenName() override;
    /** A chooser of its own for `window`, over which its dialogs stand. */
    std::unique_ptr<FileChooser> forWindow(QWidget *window) override;

protected:
    /** Shows the dialog, starting in `folder`: the chosen name, or nothing when cancelled. */
    virtual std::optional<QString> showDialog(QFileDialog::AcceptMode mode, const QString &folder);

    QWidget *parentWidget() const { return mParent; }

private:
    std::optional<QString> ask(QFileDialog::AcceptMode mode);

    QWidget *mParent;
    QString mFolder;
};

/**
 * Builds Qt's own file dialog, which DialogFileChooser shows: only the program asks
 * questions (no overwrite question, a name that does not exist comes back), no suffix is added, one
 * filter, "*.KVR" in the name box, German labels, tooltips, column titles, sizes and dates whatever
 * the system's language, and columns wide enough for their titles and a level's entry.
 */
std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                              const QString &folder);

/**
 * The file chooser the editor asks: on Windows the system's own dialog (SystemFileChooser), as
 * Windows users know it, unless the application asks for Qt's dialogs
 * (Qt::AA_DontUseNativeDialogs), as tests do; elsewhere DialogFileChooser, since the platforms'
 * dialogs there list *.KVR case-sensitively and never return a missing file. Its dialogs stand
 * over `parent`, or over the window of each chooser it makes (FileChooser::forWindow).
 */
std::unique_ptr<FileChooser> createFileChooser(QWidget *parent);

/**
 * From now on Qt's own user settings are kept nowhere. Qt's file dialog notes its history, last
 * folder, side bar, view and column layout there whenever one goes, for every later dialog of any
 * program built with Qt; the program sets what its dialogs show each time (createFileDialog), and
 * DialogFileChooser remembers the folder itself. Where those settings are files, they now lie
 * below something that is no folder: Qt reads none and can write none, so nothing is left however
 * the program ends. On Windows they are in the registry, which takes no folder: there
 * removeQtDialogNotes() takes them after each of Qt's dialogs. Call it once the application
 * object exists and before the first dialog.
 */
void discardQtSettings();

/** The folder that Qt's settings files are set to: nothing can be created below it. */
QString qtSettingsNowhere();

/**
 * Removes what Qt's file dialog noted where no folder can stop it: on Windows the registry key
 * HKEY_CURRENT_USER\Software\QtProject, unless it was there when discardQtSettings() was first
 * called (then it belongs to other programs built with Qt). The program itself shows the
 * system's dialog there, which notes nothing of Qt's; Qt's dialog is shown where the application
 * asks for it (Qt::AA_DontUseNativeDialogs). Elsewhere there is nothing to remove.
 * DialogFileChooser calls it after each dialog.
 */
void removeQtDialogNotes();

} // namespace editor
