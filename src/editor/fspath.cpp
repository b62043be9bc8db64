/*
 * Turns a Qt name into a path, through wide characters on Windows and encoded bytes elsewhere.
 */
#include "fspath.h"

#include <QFile>

namespace editor {

std::filesystem::path toFsPath(const QString &name)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

} // namespace editor
