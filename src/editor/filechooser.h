#pragma once

#include <QFileDialog>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QWidget;

namespace editor {

/**
 * The one entry of the file dialog's filter list. The dialog shows its name alone, without the
 * pattern.
 */
inline const QString LevelFilter = QStringLiteral("Räume für Kavro 1.00 (*.KVR)");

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
 * filter, nothing pre-filled, German labels, tooltips, column titles, sizes and dates whatever the
 * system's language, and columns wide enough for their titles and a level's entry.
 */
std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                              const QString &folder);

/**
 * The file chooser the editor asks: on Windows the system's own dialog (SystemFileChooser), as
 * Windows users know it, unless the application asks for Qt's dialogs
 * (Qt::AA_DontUseNativeDialogs), as tests do; elsewhere DialogFileChooser, since the platforms'
 * dialogs there list *.KVR case-sensitively and never return a missing file.
 */
std::unique_ptr<FileChooser> createFileChooser(QWidget *parent);

/**
 * While it lives, Qt's own user settings go to a temporary folder: its file dialog notes its
 * history, last folder and view there at every use, instead of in the user's home. Make it
 * before the first dialog and keep it until the last one has gone.
 */
class TemporaryQtSettings
{
public:
    TemporaryQtSettings();
    ~TemporaryQtSettings();
    TemporaryQtSettings(const TemporaryQtSettings &) = delete;
    TemporaryQtSettings &operator=(const TemporaryQtSettings &) = delete;

    /** The folder Qt's user settings now go to. */
    QString path() const;

    /**
     * Removes the notes no folder can take: on Windows Qt keeps them in the registry, under
     * HKEY_CURRENT_USER\Software\QtProject, which goes unless it was there when the first
     * TemporaryQtSettings was made. Elsewhere there are none. The destructor calls it, and
     * DialogFileChooser after each dialog, so that a run that ends in a crash leaves none either.
     */
    static void removeSystemNotes();

private:
    /** A path below which nothing can be written. */
    static QString nowhere();

    QTemporaryDir mFolder;
};

} // namespace editor
