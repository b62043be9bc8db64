#include "filechooser.h"
#include "systemfilechooser.h"

#include <QCoreApplication>

#include <windows.h>

namespace editor {

namespace {

// Where Qt's file dialog notes its history and view: QSettings' native format, which on Windows
// is the registry and takes no folder.
const wchar_t QtKey[] = L"Software\\QtProject";

bool qtKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, QtKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

std::unique_ptr<FileChooser> createFileChooser(QWidget *parent)
{
    // Tests ask for Qt's dialog, which they can drive, as on the other platforms.
    if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
        return std::make_unique<DialogFileChooser>(parent);
    return std::make_unique<SystemFileChooser>(parent);
}

QString qtSettingsNowhere()
{
    // Windows has no /dev/null; the program's own file is there, and cannot be removed, as long as
    // the program runs.
    return QCoreApplication::applicationFilePath();
}

void removeQtDialogNotes()
{
    // A key that was there before belongs to other programs built with Qt, and stays.
    static const bool keyWasThere = qtKeyExists();
    if (keyWasThere)
        return;
    RegDeleteTreeW(HKEY_CURRENT_USER, QtKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, QtKey);
}

} // namespace editor
