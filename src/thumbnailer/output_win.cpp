/*
 * Writes the bytes through the Win32 API: the name is vetted, the file is created or an existing
 * one truncated, and a single write must take all the bytes. One success flag gathers the later
 * steps and decides whether a newly created file is deleted again.
 */
#include "output.h"

#include "devicenames.h"

#include <QDir>

#include <limits>
#include <string>

#include <windows.h>

namespace thumbnailer {

bool writeOutput(const FileName &name, std::string_view bytes)
{
    // A device keeps its name in every folder and with any extension.
    if (name.isEmpty() || files::isWindowsDeviceName(name)
        || bytes.size() > std::numeric_limits<DWORD>::max())
        return false;
    const std::wstring native = QDir::toNativeSeparators(name).toStdWString();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would
    // count as a folder.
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
    bool done = ::GetFileType(handle) == FILE_TYPE_DISK
            && ::WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr)
            && written == bytes.size();
    // CloseHandle stands first so that it runs even after a failed write; the unshared handle
    // would also block the deletion below.
    done = ::CloseHandle(handle) && done;
    if (!done && created)
        ::DeleteFileW(native.c_str());
    return done;
}

} // namespace thumbnailer
