#include "replacement_p.h"

#include "devicenames.h"
#include "replacement_win_p.h"
#include "windowsnames_p.h"

#include <QCryptographicHash>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <string>

#include <sddl.h>
#include <windows.h>

namespace files::detail {

ReplaceCall &replaceCall()
{
    static ReplaceCall call = [](const wchar_t *replaced, const wchar_t *replacement,
                                 const wchar_t *backup) {
        // REPLACEFILE_WRITE_THROUGH is documented as not supported: the contents are flushed
        // before, and the file once more after.
        return ::ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr) != FALSE;
    };
    return call;
}

namespace {

// The longest name of one folder entry, in UTF-16 units.
constexpr std::size_t MostNameLength = 255;

// What another program holds open without letting others delete or rename it (the game reading
// DATEN.DAT, a virus scanner looking at a file just written), it holds only for a moment: one
// save waits for such holds this long in all, in steps of ShareWait.
constexpr std::chrono::milliseconds MostWait {1000};
constexpr std::chrono::milliseconds ShareWait {50};

/** A handle that closes itself. */
class Handle
{
public:
    Handle() = default;
    explicit Handle(HANDLE handle)
        : mHandle(handle)
    { }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle &operator=(Handle &&other) noexcept
    {
        std::swap(mHandle, other.mHandle);
        return *this;
    }
    ~Handle() { close(); }

    bool valid() const { return mHandle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return mHandle; }
    void close()
    {
        if (valid())
            ::CloseHandle(mHandle);
        mHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE mHandle = INVALID_HANDLE_VALUE;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/** Opens what `name` leads to, folders too, for its attributes and name alone. */
Handle openForLook(const std::wstring &name)
{
    return Handle(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, ShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

/**
 * Opens a file for reading while letting others do anything with it: a handle that keeps
 * another copy's clean-up from taking the file (it opens without sharing) and follows the file
 * through renames.
 */
Handle openToHold(const std::wstring &name)
{
    return Handle(::CreateFileW(name.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers do not name.
constexpr DWORD DiskQuotaExceeded = 1295;

/** Whether `error` says that another program holds the file for a moment. */
bool isHold(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
            || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

WriteFailure failureOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DiskQuotaExceeded:
        return WriteFailure::DiskFull;
    case ERROR_WRITE_PROTECT:
        return WriteFailure::ReadOnlyDisk;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return WriteFailure::NoFolder;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DELETE_PENDING:
        return WriteFailure::Vanished;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return WriteFailure::Appeared;
    case ERROR_FILENAME_EXCED_RANGE:
        return WriteFailure::NameTooLong;
    case ERROR_INVALID_NAME:
        return WriteFailure::InvalidName;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return WriteFailure::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
    case ERROR_USER_MAPPED_FILE:
        return WriteFailure::InUse;
    case ERROR_CANT_RESOLVE_FILENAME:
        return WriteFailure::LinkLoop;
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_RESP:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_REM_NOT_LIST:
    case ERROR_DEV_NOT_EXIST:
        return WriteFailure::NetworkError;
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_MEDIA_CHANGED:
    case ERROR_WRONG_DISK:
        return WriteFailure::NotReady;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT:
        return WriteFailure::DeviceError;
    default:
        return WriteFailure::Unknown;
    }
}

/**
 * What keeps the files of a save in one folder from another copy's clean-up while nothing holds
 * them open: from the moment the new contents are closed until they and the old file are where
 * they stay, the save holds this folder's lock, and a clean-up runs only while it holds the lock
 * itself, so it skips the folder while a save there is under way. The lock is a mutex named after
 * the folder's final name, shared by every copy of the program on this computer, in every
 * session; anyone may take it, so one a copy could not open (another user's) is simply not taken.
 */
class FolderLock
{
public:
    explicit FolderLock(const std::wstring &folder)
    {
        const QByteArray key = QCryptographicHash::hash(
                QString::fromStdWString(folder).toUpper().toUtf8(), QCryptographicHash::Sha256);
        const std::wstring name =
                L"Global\\ZizorAvir-" + QString::fromLatin1(key.toHex().left(32)).toStdWString();
        // Everyone may wait for it and release it: SYNCHRONIZE | MUTEX_MODIFY_STATE.
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(A;;0x100001;;;WD)", SDDL_REVISION_1, &descriptor, nullptr);
        SECURITY_ATTRIBUTES attributes {sizeof attributes, descriptor, FALSE};
        mMutex = ::CreateMutexW(descriptor ? &attributes : nullptr, FALSE, name.c_str());
        if (!mMutex)
            mMutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
        ::LocalFree(descriptor);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock()
    {
        if (mTaken)
            ::ReleaseMutex(mMutex);
        if (mMutex)
            ::CloseHandle(mMutex);
    }

    /** Takes the lock, waiting while a clean-up or another save in its last steps has it. */
    void take() { mTaken = mMutex && isTaken(::WaitForSingleObject(mMutex, INFINITE)); }
    /** Takes the lock if nobody has it; whether it is taken. */
    bool tryTake()
    {
        mTaken = mMutex && isTaken(::WaitForSingleObject(mMutex, 0));
        return mTaken;
    }

private:
    // A copy that ended while it had the lock left nothing half done that the lock guards.
    static bool isTaken(DWORD waited)
    {
        return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }

    HANDLE mMutex = nullptr;
    bool mTaken = false;
};

/**
 * Removes the files that a save killed before it finished left in `folder`: its new contents or
 * the old file under its backup name. A save in progress holds its files open while it writes
 * them (and the old one throughout), and the clean-up opens without sharing, so the system keeps
 * those from it; after that, while the save renames them, it holds the folder's lock, and the
 * clean-up does nothing then. It deletes through the very handle it checked, so a name changed
 * meanwhile is never taken.
 */
void removeLeftovers(const std::wstring &folder)
{
    FolderLock lock(folder);
    if (!lock.tryTake())
        return;
    WIN32_FIND_DATAW found {};
    const std::wstring pattern = folder + L'\\' + temporaryNamePattern().toStdWString();
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            || !isTemporaryName(QString::fromWCharArray(found.cFileName)))
            continue;
        const std::wstring name = folder + L'\\' + found.cFileName;
        const Handle file(::CreateFileW(
                name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION information {};
        if (!file.valid() || !::GetFileInformationByHandle(file.get(), &information)
            || (information.dwFileAttributes
                & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        FILE_DISPOSITION_INFO gone {TRUE};
        ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &gone, sizeof gone);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace

/*
 * The target is named as the system reaches it (finalNameOf): a short name or a link on the way
 * leads to the file itself, which is replaced under its own long name while the link stays.
 *
 * The new contents are written to a hidden temporary file in the target's folder and flushed.
 * ReplaceFileW then gives them the old file's attributes, security descriptor, creation time and
 * streams and puts them in the old file's place, renaming the old file to a backup name of the
 * same hidden pattern on the way. It can fail halfway, and says where: the old file may be under
 * the backup name and the new contents under their temporary name. Whatever it says, the target
 * is looked at afterwards, and one of the two is put there: the new contents where they can be,
 * the old file otherwise. A failure means the old contents are in place.
 *
 * No file of a save in progress is another copy's leftover: the new contents are open while they
 * are written, the old file under either name throughout, and the renames happen under the
 * folder's lock (FolderLock).
 *
 * What lasts: the contents are flushed to the disk (FlushFileBuffers) before the old file goes,
 * and the file is flushed once more under its name afterwards, which writes its own metadata.
 * The folder's entry itself is as lasting as the file system makes it: NTFS journals the rename,
 * FAT does not; only an administrator may flush a whole volume.
 */
struct Replacement::Private : ReplacementRecord
{
    std::chrono::milliseconds waited {0};
    std::wstring target;
    std::wstring folder;
    std::wstring temporary;
    std::wstring backup;
    bool oldExists = false;
    DWORD oldAttributes = 0;
    FILETIME oldCreation {};
    Handle file;    // the new contents, while they are written
    Handle oldHeld; // the old file, under its name or the backup name

    bool failWith(DWORD error) { return fail(failureOf(error)); }

    /**
     * Waits a moment when `error` is another program's hold and the save has not yet waited
     * MostWait in all; false when the step is not to be tried again.
     */
    bool waitOut(DWORD error)
    {
        if (!isHold(error) || waited >= MostWait)
            return false;
        const std::chrono::milliseconds step = std::min(ShareWait, MostWait - waited);
        QThread::msleep(ulong(step.count()));
        waited += step;
        return true;
    }

    bool examine(const NativeName &name);
    bool examineOld(const Handle &old, const std::wstring &name);
    bool examineNew(const std::wstring &name);
    bool createTemporary();
    bool putInPlace();
    bool replaceOld();
    bool recover(DWORD error);
    bool moveToTarget(const std::wstring &from);
    bool restoreOld();
    bool flushInPlace();
    void discard();
};

bool Replacement::Private::examine(const NativeName &native)
{
    // A device keeps its name in every folder and with any extension, and a stream is part of
    // another file: neither is ever written.
    if (native.isEmpty())
        return fail(WriteFailure::NoFolder);
    if (native.holdsNul())
        return fail(WriteFailure::InvalidName);
    const QString name = native.toString();
    if (isWindowsDeviceName(name) || namesFileStream(name))
        return fail(WriteFailure::NotAFile);
    const std::wstring given = systemName(name);
    if (given.empty())
        return failWith(::GetLastError());
    // A link as the last part leads to the file to replace; the link itself stays.
    const std::wstring full = followLastLinks(given);
    if (full.empty())
        return failWith(::GetLastError());
    if (namesFileStream(QString::fromStdWString(given))
        || namesFileStream(QString::fromStdWString(full)))
        return fail(WriteFailure::NotAFile);
    // No folder entry may have a longer name; the system calls such a name invalid.
    for (std::size_t start = 0; start < full.size();) {
        const std::size_t end = std::min(full.find(L'\\', start), full.size());
        if (end - start > MostNameLength)
            return fail(WriteFailure::NameTooLong);
        start = end + 1;
    }
    for (;;) {
        const Handle old = openForLook(full);
        if (old.valid())
            return examineOld(old, full);
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return examineNew(full);
        if (!waitOut(error))
            return failWith(error);
    }
}

bool Replacement::Private::examineOld(const Handle &old, const std::wstring &name)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (::GetFileType(old.get()) != FILE_TYPE_DISK)
        return fail(WriteFailure::NotAFile);
    if (!::GetFileInformationByHandle(old.get(), &information))
        return failWith(::GetLastError());
    // Only a file is replaced, and one the user made read-only stays as it is.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail(WriteFailure::Folder);
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return fail(WriteFailure::NotAFile);
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return fail(WriteFailure::ReadOnlyFile);
    target = finalNameOf(old.get(), name);
    oldExists = true;
    oldAttributes = information.dwFileAttributes;
    oldCreation = information.ftCreationTime;
    folder = folderOf(target);
    for (;;) {
        oldHeld = openToHold(target);
        // A file that may be replaced but not read is replaced without a hold.
        const DWORD error = oldHeld.valid() ? ERROR_SUCCESS : ::GetLastError();
        if (oldHeld.valid() || error == ERROR_ACCESS_DENIED)
            return true;
        if (!waitOut(error))
            return failWith(error);
    }
}

bool Replacement::Private::examineNew(const std::wstring &name)
{
    // Something of that name that cannot be opened, a link that leads nowhere, is left alone.
    if (entryExists(name))
        return fail(WriteFailure::NotAFile);
    const Handle place = openForLook(folderOf(name));
    if (!place.valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? fail(WriteFailure::NoFolder) : failWith(error);
    }
    BY_HANDLE_FILE_INFORMATION information {};
    if (!::GetFileInformationByHandle(place.get(), &information))
        return failWith(::GetLastError());
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(WriteFailure::NoFolder);
    folder = finalNameOf(place.get(), folderOf(name));
    target = folder + L'\\' + leafOf(name);
    return true;
}

bool Replacement::Private::createTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = folder + L'\\' + newTemporaryName().toStdWString();
        // Others may read the new contents while they are written, but neither change nor take
        // them.
        file = Handle(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file.valid()) {
            temporary = name;
            return ::GetFileType(file.get()) == FILE_TYPE_DISK || fail(WriteFailure::NotAFile);
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return failWith(error);
    }
    return fail(WriteFailure::Unknown);
}

void Replacement::Private::discard()
{
    file.close();
    if (!temporary.empty()) {
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
    }
}

/** Renames `from` to the target, which is not there, waiting out holds. */
bool Replacement::Private::moveToTarget(const std::wstring &from)
{
    for (;;) {
        if (::MoveFileExW(from.c_str(), target.c_str(), 0))
            return true;
        const DWORD error = ::GetLastError();
        if (!waitOut(error))
            return failWith(error);
    }
}

/** Puts the old file back from its backup name, or a copy of it where it cannot be moved. */
bool Replacement::Private::restoreOld()
{
    if (moveToTarget(backup)) {
        backup.clear();
        return true;
    }
    return ::CopyFileW(backup.c_str(), target.c_str(), TRUE) != FALSE;
}

bool Replacement::Private::putInPlace()
{
    if (!oldExists) {
        // A new file is a plain one; should one of that name have appeared meanwhile, it stays.
        if (!::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL))
            return failWith(::GetLastError());
        if (!moveToTarget(temporary))
            return false;
        temporary.clear();
        return true;
    }
    // The new contents take the old file's attributes, so they are hidden only if it was.
    const DWORD kept = oldAttributes
            & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
               | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!::SetFileAttributesW(temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL))
        return failWith(::GetLastError());
    do {
        backup = folder + L'\\' + newTemporaryName().toStdWString();
    } while (entryExists(backup));
    return replaceOld();
}

bool Replacement::Private::replaceOld()
{
    for (;;) {
        // A program that holds the old file without letting it be renamed is waited for first,
        // so that the replacement does not begin what it cannot finish.
        Handle probe(::CreateFileW(target.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD probeError = probe.valid() ? ERROR_SUCCESS : ::GetLastError();
        if (!probe.valid()) {
            if (waitOut(probeError))
                continue;
            return failWith(probeError);
        }
        probe.close();
        if (replaceCall()(target.c_str(), temporary.c_str(), backup.c_str())) {
            temporary.clear();
            // The old file goes with its last handle; one held by another program stays as a
            // leftover for the next save to remove.
            ::DeleteFileW(backup.c_str());
            backup.clear();
            return true;
        }
        const DWORD error = ::GetLastError();
        if (!entryExists(target))
            return recover(error);
        // Nothing was changed: the old file is in its place.
        if (!waitOut(error))
            return failWith(error);
    }
}

/**
 * After a replacement that stopped halfway, with nothing at the target's name: the old file is
 * under the backup name, the new contents under their temporary name, and one of them goes to
 * the target. Where the system could not move the new contents after the old file had moved
 * (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), the old file goes back; otherwise the new contents go
 * in, and the old file goes back only when they cannot.
 */
bool Replacement::Private::recover(DWORD error)
{
    const bool haveOld = entryExists(backup);
    const bool haveNew = entryExists(temporary);
    const bool oldFirst = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && haveOld;
    if (!oldFirst && haveNew && moveToTarget(temporary)) {
        temporary.clear();
        failure = WriteFailure::None;
        if (haveOld)
            ::DeleteFileW(backup.c_str());
        backup.clear();
        return true;
    }
    if (haveOld && restoreOld()) {
        // The old contents are back: the save failed for the first reason.
        failure = WriteFailure::None;
        return failWith(error);
    }
    if (oldFirst && haveNew && moveToTarget(temporary)) {
        temporary.clear();
        failure = WriteFailure::None;
        return true;
    }
    // Neither could be put in place: both stay where they are, under their hidden names.
    temporary.clear();
    backup.clear();
    return fail(failureOf(error));
}

/** Flushes the file in its place once more, for its metadata; false when it cannot be. */
bool Replacement::Private::flushInPlace()
{
    for (;;) {
        const Handle placed(::CreateFileW(target.c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (placed.valid() && ::FlushFileBuffers(placed.get()))
            return true;
        if (placed.valid() || !waitOut(::GetLastError()))
            return fail(WriteFailure::NotLasting);
    }
}

Replacement::Replacement(const NativeName &name)
    : d(std::make_unique<Private>())
{
    if (!d->examine(name))
        return;
    removeLeftovers(d->folder);
    if (!d->createTemporary())
        d->discard();
}

Replacement::~Replacement()
{
    if (!d->committed)
        d->discard();
    // A backup name still set is the old file's only copy or a leftover already put back.
    d->oldHeld.close();
}

bool Replacement::isOpen() const
{
    return d->file.valid() && d->failure == WriteFailure::None;
}

bool Replacement::write(const char *data, qint64 size)
{
    while (size > 0 && d->file.valid()) {
        const DWORD piece = DWORD(std::min<qint64>(size, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(d->file.get(), data, piece, &written, nullptr))
            return d->failWith(::GetLastError());
        if (written == 0)
            return d->fail(WriteFailure::DiskFull);
        data += written;
        size -= written;
    }
    return size == 0;
}

bool Replacement::commit()
{
    if (!isOpen())
        return false;
    // The file was made when the old one was, whichever way the system replaces it; and the
    // data reaches the disk before the old file goes.
    const bool dated =
            !d->oldExists || ::SetFileTime(d->file.get(), &d->oldCreation, nullptr, nullptr);
    const bool flushed = dated && ::FlushFileBuffers(d->file.get());
    if (!flushed)
        return d->failWith(::GetLastError());
    {
        FolderLock lock(d->folder);
        lock.take();
        d->file.close();
        if (!d->putInPlace()) {
            d->discard();
            return false;
        }
    }
    d->committed = true;
    return d->flushInPlace();
}

WriteFailure Replacement::failure() const
{
    return d->failure;
}

} // namespace files::detail
