/*
 * Writes a byte string to a file in one call, first trying to create the file and emptying an
 * existing one only when creation reports that it exists. Which of the two happened decides the
 * cleanup: after a failed write a file created here is deleted, while an existing one stays, with
 * its old contents already gone.
 */
#include "outputfile.h"

#include "devicenames.h"
#include "nativename.h"

#include <QDir>

#include <limits>
#include <string>

#include <windows.h>

namespace files {

bool writeOutputFile(const NativeName &name, std::string_view bytes)
{
    const QString text = name.toString();
    // A device keeps its name in every folder and with any extension.
    if (name.isEmpty() || name.holdsNul() || isWindowsDeviceName(text)
        || bytes.size() > std::numeric_limits<DWORD>::max())
        return false;
    const std::wstring native = QDir::toNativeSeparators(text).toStdWString();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    bool created = true;
    HANDLE handle = ::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
        created = false;
        handle = ::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure too.
    bool done = ::GetFileType(handle) == FILE_TYPE_DISK
            && ::WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr)
            && written == bytes.size();
    // CloseHandle stands first so that it runs even after a failed write; the unshared handle
    // would also block the delete below.
    done = ::CloseHandle(handle) && done;
    if (!done && created)
        ::DeleteFileW(native.c_str());
    return done;
}

} // namespace files
