#pragma once

#include "filechooser.h"

namespace editor {

/**
 * Windows' own file dialog, as Windows users know it, asked as the level questions want it: the
 * one filter "Räume für Kavro 1.00" (*.KVR), no default extension, so a name typed without one
 * comes back without one and the program can refuse it; no overwrite question and no check that
 * the file exists, which the program asks itself; German title, label and buttons whatever
 * Windows' language; nothing added to Windows' list of recent files. It starts where
 * DialogFileChooser does. Should Windows offer no such dialog, Qt's own is shown instead.
 */
class SystemFileChooser : public DialogFileChooser
{
public:
    using DialogFileChooser::DialogFileChooser;

    std::unique_ptr<FileChooser> forWindow(QWidget *window) override;

protected:
    std::optional<QString> showDialog(QFileDialog::AcceptMode mode, const QString &folder) override;
};

} // namespace editor
