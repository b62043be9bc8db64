#pragma once

#include "filechooser.h"

namespace editor {

/**
 * Windows' own file dialog, as Windows users know it, asked as the level questions want it: the
 * one filter "Räume für Kavro 1.00" (*.KVR), no default extension, so a name typed without one
 * comes back without one and the program can refuse it; no overwrite question and no check that
 * the file exists, which the program asks itself; German title, label and buttons whatever
 * Windows' language; nothing added to Windows' list of recent files. It starts in the current
 * folder, and after a name has come back in that name's folder. Should Windows offer no such
 * dialog, Qt's own is shown instead.
 */
class SystemFileChooser : public FileChooser
{
public:
    explicit SystemFileChooser(QWidget *parent = nullptr);

    std::optional<QString> askSaveName() override;
    std::optional<QString> askOpenName() override;

private:
    std::optional<QString> ask(QFileDialog::AcceptMode mode);

    QWidget *mParent;
    QString mFolder;
    DialogFileChooser mFallback;
};

} // namespace editor
