#include "launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace editor {

bool ProcessLauncher::startNewCopy()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Never a bare name: that would be looked up on the search path (and on Windows in the
    // current folder), where anyone could have put a file of that name.
    if (program.isEmpty() || !QFileInfo(program).isAbsolute())
        return false;
    return QProcess::startDetached(program, QStringList(), QDir::currentPath());
}

} // namespace editor
