#include "filechooser.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace editor {

std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                              const QString &folder)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The platform's dialogs decide too much themselves: on Linux they list *.KVR
    // case-sensitively and never return a missing file, on Windows they add the suffix.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(mode);
    // AnyFile in the open dialog too, so that a name that does not exist comes back and the
    // program can say so.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QString());
    dialog->setNameFilter(LevelFilter);
    dialog->setDirectory(folder);

    const bool saving = mode == QFileDialog::AcceptSave;
    dialog->setWindowTitle(saving ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog->setLabelText(QFileDialog::Accept,
                         saving ? QStringLiteral("Speichern") : QStringLiteral("Öffnen"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));

    const struct
    {
        const char *name;
        QString tip;
    } tips[] = {
            {"backButton", QStringLiteral("Zurück")},
            {"forwardButton", QStringLiteral("Vorwärts")},
            {"toParentButton", QStringLiteral("Übergeordnetes Verzeichnis")},
            {"newFolderButton", QStringLiteral("Neuen Ordner erstellen")},
            {"listModeButton", QStringLiteral("Liste")},
            {"detailModeButton", QStringLiteral("Details")},
    };
    for (const auto &tip : tips) {
        if (auto *button = dialog->findChild<QToolButton *>(QLatin1String(tip.name)))
            button->setToolTip(tip.tip);
    }
    return dialog;
}

DialogFileChooser::DialogFileChooser(QWidget *parent)
    : mParent(parent)
{ }

std::optional<QString> DialogFileChooser::askSaveName()
{
    return ask(QFileDialog::AcceptSave);
}

std::optional<QString> DialogFileChooser::askOpenName()
{
    return ask(QFileDialog::AcceptOpen);
}

std::optional<QString> DialogFileChooser::ask(QFileDialog::AcceptMode mode)
{
    // The folder of the last name stays for the next question, as the dialog of a program that
    // changed its current folder would show it; the current folder itself does not change,
    // since the game's level list is read from there.
    QString folder = mFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    const std::unique_ptr<QFileDialog> dialog = createFileDialog(mParent, mode, folder);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList names = dialog->selectedFiles();
    if (names.isEmpty() || names.constFirst().isEmpty())
        return std::nullopt;
    mFolder = QFileInfo(names.constFirst()).absolutePath();
    return names.constFirst();
}

} // namespace editor
