#include "filechooser.h"

namespace editor {

std::unique_ptr<FileChooser> createFileChooser(QWidget *parent)
{
    return std::make_unique<DialogFileChooser>(parent);
}

QString qtSettingsNowhere()
{
    // A device, never a folder: every path below it fails with ENOTDIR.
    return QStringLiteral("/dev/null");
}

// Qt's settings here are files, which discardQtSettings() sent nowhere.
void removeQtDialogNotes() { }

} // namespace editor
