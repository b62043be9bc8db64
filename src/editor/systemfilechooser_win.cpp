#include "systemfilechooser.h"

#include <QDir>
#include <QWidget>

#include <string>

#include <shobjidl.h>
#include <windows.h>

namespace editor {

namespace {

/** Holds one reference to a COM object and gives it back at the end of the scope. */
template<typename T>
class ComRef
{
public:
    ComRef() = default;
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;
    ~ComRef()
    {
        if (mObject)
            mObject->Release();
    }

    T *operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // For calls that hand back a new reference. It overwrites the pointer without releasing it, so
    // use it only while the holder is empty.
    T **put() { return &mObject; }
    void **putVoid() { return reinterpret_cast<void **>(&mObject); }

private:
    T *mObject = nullptr;
};

/** COM for this thread while it lives, unless the thread has it already. */
class ComScope
{
public:
    ComScope()
        : mResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    { }
    ~ComScope()
    {
        // S_FALSE, for a thread already initialised the same way, is a success too and needs its
        // matching call. A failure, such as another threading model being set, must not be
        // balanced.
        if (SUCCEEDED(mResult))
            ::CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    HRESULT mResult;
};

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

enum class Outcome { Chosen, Cancelled, Unavailable };

/** Shows the dialog; on Chosen, `name` holds the chosen file's full path. */
Outcome showSystemDialog(QWidget *parent, QFileDialog::AcceptMode mode, const QString &folder,
                         QString &name)
{
    const bool saving = mode == QFileDialog::AcceptSave;
    ComRef<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(saving ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                  CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.putVoid())))
        return Outcome::Unavailable;

    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)))
        return Outcome::Unavailable;
    // Only the program asks questions: whether to overwrite, whether the file exists.
    options &= ~FILEOPENDIALOGOPTIONS(FOS_OVERWRITEPROMPT | FOS_FILEMUSTEXIST);
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_NOVALIDATE | FOS_DONTADDTORECENT;
    if (FAILED(dialog->SetOptions(options)))
        return Outcome::Unavailable;

    // The one filter, and no default extension: Windows adds none to a typed name.
    const std::wstring description = wide(QStringLiteral("Räume für Kavro 1.00 "));
    const COMDLG_FILTERSPEC filter = {description.c_str(), L"*.KVR"};
    dialog->SetFileTypes(1, &filter);
    dialog->SetFileTypeIndex(1);
    dialog->SetTitle(
            wide(saving ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen")).c_str());
    dialog->SetOkButtonLabel(
            wide(saving ? QStringLiteral("Speichern") : QStringLiteral("Öffnen")).c_str());
    dialog->SetFileNameLabel(L"Dateiname:");
    // The name box starts with the pattern, as the program sets the dialog's file name before it
    // opens; Windows takes a pattern confirmed there as a filter.
    dialog->SetFileName(wide(LevelPattern).c_str());
    ComRef<IFileDialog2> dialog2;
    if (SUCCEEDED(dialog->QueryInterface(IID_IFileDialog2, dialog2.putVoid())))
        dialog2->SetCancelButtonLabel(L"Abbrechen");

    ComRef<IShellItem> start;
    if (SUCCEEDED(::SHCreateItemFromParsingName(wide(QDir::toNativeSeparators(folder)).c_str(),
                                                nullptr, IID_IShellItem, start.putVoid())))
        dialog->SetFolder(start.operator->());

    const HWND owner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return Outcome::Cancelled;
    ComRef<IShellItem> result;
    PWSTR path = nullptr;
    if (FAILED(shown) || FAILED(dialog->GetResult(result.put()))
        || FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return Outcome::Cancelled;
    name = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return Outcome::Chosen;
}

} // namespace

std::unique_ptr<FileChooser> SystemFileChooser::forWindow(QWidget *window)
{
    return std::make_unique<SystemFileChooser>(window);
}

std::optional<QString> SystemFileChooser::showDialog(QFileDialog::AcceptMode mode,
                                                     const QString &folder)
{
    // Declared first, so COM stays entered until the helper has released its references.
    const ComScope com;
    QString name;
    switch (showSystemDialog(parentWidget(), mode, folder, name)) {
    case Outcome::Unavailable:
        return DialogFileChooser::showDialog(mode, folder);
    case Outcome::Cancelled:
        return std::nullopt;
    case Outcome::Chosen:
        break;
    }
    return name;
}

} // namespace editor
