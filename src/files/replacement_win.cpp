#include "replacement_p.h"

#include "devicenames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <string>

#include <windows.h>

namespace files::detail {

namespace {

std::wstring nativeName(const QString &name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

/** A name in `folder` that nothing has, of the same short length whatever the target's name. */
std::wstring temporaryNameIn(const QString &folder)
{
    return nativeName(
            folder + QStringLiteral("/.zizoravir-")
            + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0')
            + QStringLiteral(".tmp"));
}

// What the game holds open without letting others delete or rename it, it reads only briefly:
// the replacement waits this long for it before it gives up.
constexpr int ShareAttempts = 20;
constexpr unsigned long ShareWaitMs = 50;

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
    if (name.isEmpty() || isWindowsDeviceName(name))
        return;
    const QString absolute = QFileInfo(name).absoluteFilePath();
    d->target = nativeName(absolute);
    WIN32_FILE_ATTRIBUTE_DATA old {};
    if (!::GetFileAttributesExW(d->target.c_str(), GetFileExInfoStandard, &old)) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return; // a missing folder, a name the system refuses
    } else {
        d->oldAttributes = old.dwFileAttributes;
        d->oldCreation = old.ftCreationTime;
    }
    if (d->oldAttributes != INVALID_FILE_ATTRIBUTES
        && (d->oldAttributes
            & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY))) {
        // Only a file is replaced, and one the user made read-only stays as it is.
        return;
    }

    // The new contents are the writer's alone while they are written, and out of sight.
    const QString folder = QFileInfo(absolute).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = temporaryNameIn(folder);
        d->file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (d->file != INVALID_HANDLE_VALUE) {
            d->temporary = temporary;
            break;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return;
    }
    if (d->file != INVALID_HANDLE_VALUE && ::GetFileType(d->file) != FILE_TYPE_DISK)
        d->discard();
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
        if (!::WriteFile(d->file, data, piece, &written, nullptr) || written == 0)
            return false;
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
        return ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)
                && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    // ReplaceFileW keeps the old file's attributes, security descriptor, creation time and
    // streams; the new contents take its attributes, so they are hidden only if it was.
    const DWORD kept = oldAttributes
            & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
               | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!::SetFileAttributesW(temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL))
        return false;
    for (int attempt = 0; attempt < ShareAttempts; ++attempt) {
        if (!waitUntilReplaceable(target))
            return false;
        if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH,
                           nullptr, nullptr)) {
            temporary.clear();
            return true;
        }
        if (!isSharingError(::GetLastError()))
            return false;
        QThread::msleep(ShareWaitMs);
    }
    return false;
}

} // namespace files::detail
