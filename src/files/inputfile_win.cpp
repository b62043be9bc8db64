#include "inputfile_p.h"

#include "devicenames.h"
#include "windowsnames_p.h"

#include <QFile>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace files::detail {

namespace {

using State = InputFile::State;

State stateOfError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return State::NotAFile;
    default:
        return State::Unreadable; // no permission, held by another program without sharing
    }
}

} // namespace

/*
 * A device keeps its name in every folder and with any extension, and a stream is part of
 * another file, so such names are refused before anything is opened; what was opened must be a
 * file on a disk, not a pipe or a console. The name is the system's long form, so no limit of
 * MAX_PATH applies.
 */
State openRegular(const NativeName &name, QFile &file)
{
    const QString text = name.toString();
    if (name.isEmpty() || name.holdsNul() || isWindowsDeviceName(text) || namesFileStream(text))
        return State::NotAFile;
    const std::wstring native = systemName(text);
    if (native.empty() || namesFileStream(QString::fromStdWString(native)))
        return State::NotAFile;
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return stateOfError(::GetLastError());
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return State::NotAFile;
    const HANDLE handle = ::CreateFileW(
            native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return stateOfError(::GetLastError());
    BY_HANDLE_FILE_INFORMATION information;
    if (::GetFileType(handle) != FILE_TYPE_DISK
        || !::GetFileInformationByHandle(handle, &information)
        || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        return State::NotAFile;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return State::Unreadable;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFile::AutoCloseHandle)) {
        ::_close(fd);
        return State::Unreadable;
    }
    return State::Open;
}

qint64 readSome(QFile &file, char *data, qint64 size, ReadFailure &failure)
{
    const qint64 got = file.read(data, size);
    if (got < 0)
        failure.reason = file.errorString().toStdString();
    return got;
}

} // namespace files::detail
