#include "replacement_p.h"

#include "devicenames.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <string>

#include <windows.h>

namespace files::detail {

namespace {

std::wstring nativeName(const QString &name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

/** A new temporary file's name in `folder`. */
std::wstring temporaryNameIn(const QString &folder)
{
    return nativeName(folder + QLatin1Char('/') + newTemporaryName());
}

// The longest name of one folder entry, in UTF-16 units.
constexpr qsizetype MostNameLength = 255;

// What the game holds open without letting others delete or rename it, it reads only briefly:
// the replacement waits this long for it before it gives up.
constexpr int ShareAttempts = 20;
constexpr unsigned long ShareWaitMs = 50;

WriteFailure failureOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return WriteFailure::DiskFull;
    case ERROR_WRITE_PROTECT:
        return WriteFailure::ReadOnlyDisk;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return WriteFailure::NoFolder;
    case ERROR_FILENAME_EXCED_RANGE:
        return WriteFailure::NameTooLong;
    case ERROR_INVALID_NAME:
        return WriteFailure::InvalidName;
    case ERROR_ACCESS_DENIED:
        return WriteFailure::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return WriteFailure::InUse;
    case ERROR_CANT_RESOLVE_FILENAME:
        return WriteFailure::LinkLoop;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return WriteFailure::DeviceError;
    default:
        return WriteFailure::Unknown;
    }
}

/**
 * Removes the temporary files that a writer killed before it finished left in `folder`. One that
 * another copy of the program is writing is open without sharing, so the system keeps it.
 */
void removeLeftovers(const QString &folder)
{
    WIN32_FIND_DATAW found {};
    const HANDLE search =
            ::FindFirstFileExW(nativeName(folder + QStringLiteral("/.zizoravir-*.tmp")).c_str(),
                               FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            || !isTemporaryName(QString::fromWCharArray(found.cFileName)))
            continue;
        ::DeleteFileW(
                nativeName(folder + QLatin1Char('/') + QString::fromWCharArray(found.cFileName))
                        .c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

bool isSharingError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
            || error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

/**
 * Waits until no other program holds the file open without delete sharing, which would make the
 * replacement fail; false when it is still held after about a second.
 */
bool waitUntilReplaceable(const std::wstring &target)
{
    for (int attempt = 0;; ++attempt) {
        const HANDLE probe = ::CreateFileW(target.c_str(), DELETE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            ::CloseHandle(probe);
            return true;
        }
        if (!isSharingError(::GetLastError()) || attempt + 1 >= ShareAttempts)
            return false;
        QThread::msleep(ShareWaitMs);
    }
}

} // namespace

struct Replacement::Private
{
    std::wstring target;
    std::wstring temporary;
    // The old file's attributes, or INVALID_FILE_ATTRIBUTES for a new file, and its creation.
    DWORD oldAttributes = INVALID_FILE_ATTRIBUTES;
    FILETIME oldCreation {};
    HANDLE file = INVALID_HANDLE_VALUE;
    bool committed = false;
    WriteFailure failure = WriteFailure::None;

    bool fail(WriteFailure why)
    {
        if (failure == WriteFailure::None)
            failure = why;
        return false;
    }
    bool failWithLastError() { return fail(failureOf(::GetLastError())); }

    /** Closes and removes the temporary file. */
    void discard()
    {
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
        }
        if (!temporary.empty()) {
            ::DeleteFileW(temporary.c_str());
            temporary.clear();
        }
    }

    bool putInPlace();
};

Replacement::Replacement(const QString &name)
    : d(std::make_unique<Private>())
{
    // A device keeps its name in every folder and with any extension: it is never written.
    if (name.isEmpty()) {
        d->fail(WriteFailure::NoFolder);
        return;
    }
    if (isWindowsDeviceName(name)) {
        d->fail(WriteFailure::NotAFile);
        return;
    }
    const QString absolute = QFileInfo(name).absoluteFilePath();
    // No folder entry may have a longer name; the system calls such a name invalid.
    const QStringList parts = QDir::fromNativeSeparators(absolute).split(QLatin1Char('/'));
    if (std::any_of(parts.begin(), parts.end(),
                    [](const QString &part) { return part.size() > MostNameLength; })) {
        d->fail(WriteFailure::NameTooLong);
        return;
    }
    d->target = nativeName(absolute);
    WIN32_FILE_ATTRIBUTE_DATA old {};
    if (!::GetFileAttributesExW(d->target.c_str(), GetFileExInfoStandard, &old)) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            d->failWithLastError(); // a missing folder, a name the system refuses
            return;
        }
    } else {
        d->oldAttributes = old.dwFileAttributes;
        d->oldCreation = old.ftCreationTime;
    }
    // Only a file is replaced, and one the user made read-only stays as it is.
    if (d->oldAttributes != INVALID_FILE_ATTRIBUTES) {
        if (d->oldAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            d->fail(WriteFailure::Folder);
            return;
        }
        if (d->oldAttributes & FILE_ATTRIBUTE_DEVICE) {
            d->fail(WriteFailure::NotAFile);
            return;
        }
        if (d->oldAttributes & FILE_ATTRIBUTE_READONLY) {
            d->fail(WriteFailure::ReadOnlyFile);
            return;
        }
    }

    // The new contents are the writer's alone while they are written, and out of sight.
    const QString folder = QFileInfo(absolute).absolutePath();
    removeLeftovers(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = temporaryNameIn(folder);
        d->file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (d->file != INVALID_HANDLE_VALUE) {
            d->temporary = temporary;
            break;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            d->failWithLastError();
            return;
        }
    }
    if (d->file == INVALID_HANDLE_VALUE) {
        d->fail(WriteFailure::Unknown);
    } else if (::GetFileType(d->file) != FILE_TYPE_DISK) {
        d->discard();
        d->fail(WriteFailure::NotAFile);
    }
}

Replacement::~Replacement()
{
    if (!d->committed)
        d->discard();
}

bool Replacement::isOpen() const
{
    return d->file != INVALID_HANDLE_VALUE;
}

bool Replacement::write(const char *data, qint64 size)
{
    while (size > 0 && d->file != INVALID_HANDLE_VALUE) {
        const DWORD piece = DWORD(std::min<qint64>(size, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(d->file, data, piece, &written, nullptr))
            return d->failWithLastError();
        if (written == 0)
            return d->fail(WriteFailure::DiskFull);
        data += written;
        size -= written;
    }
    return size == 0;
}

bool Replacement::commit()
{
    if (d->file == INVALID_HANDLE_VALUE)
        return false;
    // The file was made when the old one was, whichever way the system replaces it; and the
    // data reaches the disk before the old file goes.
    const bool dated = d->oldAttributes == INVALID_FILE_ATTRIBUTES
            || ::SetFileTime(d->file, &d->oldCreation, nullptr, nullptr);
    const bool flushed = dated && ::FlushFileBuffers(d->file);
    if (!flushed)
        d->failWithLastError();
    ::CloseHandle(d->file);
    d->file = INVALID_HANDLE_VALUE;
    if (!flushed || !d->putInPlace())
        return false;
    d->committed = true;
    return true;
}

bool Replacement::Private::putInPlace()
{
    if (oldAttributes == INVALID_FILE_ATTRIBUTES) {
        // A new file is a plain one; should one of that name have appeared meanwhile, it stays.
        return (::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)
                && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
                || failWithLastError();
    }
    // ReplaceFileW keeps the old file's attributes, security descriptor, creation time and
    // streams; the new contents take its attributes, so they are hidden only if it was.
    const DWORD kept = oldAttributes
            & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
               | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!::SetFileAttributesW(temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL))
        return failWithLastError();
    for (int attempt = 0; attempt < ShareAttempts; ++attempt) {
        if (!waitUntilReplaceable(target))
            return failWithLastError();
        if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH,
                           nullptr, nullptr)) {
            temporary.clear();
            return true;
        }
        if (!isSharingError(::GetLastError()))
            return failWithLastError();
        QThread::msleep(ShareWaitMs);
    }
    return fail(WriteFailure::InUse);
}

WriteFailure Replacement::failure() const
{
    return d->failure;
}

} // namespace files::detail
