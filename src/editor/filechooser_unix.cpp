#include "filechooser.h"

namespace editor {

std::unique_ptr<FileChooser> createFileChooser(QWidget *parent)
{
    return std::make_unique<DialogFileChooser>(parent);
}

// Qt's settings here are files, which go to the folder that TemporaryQtSettings set.
void TemporaryQtSettings::removeSystemNotes() { }

QString TemporaryQtSettings::nowhere()
{
    return QStringLiteral("/dev/null");
}

} // namespace editor
