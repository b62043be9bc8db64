#include "replacement_p.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files::detail {

namespace {

// As many links as the system itself follows for one name.
constexpr int MostLinks = 40;

constexpr const char *AccessListAttribute = "system.posix_acl_access";
// A program file's capabilities, which any write of the file drops, as it drops setuid.
constexpr const char *CapabilitiesAttribute = "security.capability";

/** A descriptor that closes itself. */
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : mFd(fd)
    { }
    Descriptor(Descriptor &&other) noexcept
        : mFd(std::exchange(other.mFd, -1))
    { }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(mFd, other.mFd);
        return *this;
    }
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }

private:
    int mFd = -1;
};

WriteFailure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::DiskFull;
    case EROFS:
        return WriteFailure::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::NoFolder;
    case EISDIR:
        return WriteFailure::Folder;
    case ENAMETOOLONG:
        return WriteFailure::NameTooLong;
    case EACCES:
    case EPERM:
        return WriteFailure::AccessDenied;
    case ELOOP:
        return WriteFailure::LinkLoop;
    case ETXTBSY:
    case EBUSY:
        return WriteFailure::InUse;
    case EIO:
        return WriteFailure::DeviceError;
    case ENOMEDIUM:
    case ENODEV:
        return WriteFailure::NotReady;
    case ESTALE:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return WriteFailure::NetworkError;
    default:
        return WriteFailure::Unknown;
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** The part of `path` before its last name, to be opened as a folder, and that last name. */
std::pair<std::string, std::string> splitLast(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    // "/." names the folder itself, so that a link to a folder is followed as it would be on
    // the way to a file in it, not as the last name of a path, which a protected link is not.
    return {path.substr(0, slash + 1) + '.', path.substr(slash + 1)};
}

/** Where a name leads: the folder holding the file and its name there, and what is there. */
struct Place
{
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat status = {};
};

/**
 * Finds the file that the system reaches by `path`, even if it does not exist yet (the name a
 * dangling link gives). The folders are opened by the system, which resolves their links and
 * `..` as it always does; a link as the last name is read and followed from the folder it is in.
 * The system then opens `path` itself and must reach the same file, or refuse as it would for
 * any program: a protected link or a loop fails here.
 */
std::optional<Place> locate(const std::string &path, WriteFailure &failure)
{
    Place place;
    std::string current = path;
    Descriptor base;
    for (int links = 0;; ++links) {
        auto [folder, name] = splitLast(current);
        if (name.empty() || name == "." || name == "..") {
            failure = WriteFailure::Folder;
            return std::nullopt;
        }
        place.folder = Descriptor(::openat(base.valid() ? base.get() : AT_FDCWD, folder.c_str(),
                                           O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!place.folder.valid()) {
            failure = failureOf(errno);
            return std::nullopt;
        }
        place.name = std::move(name);
        if (::fstatat(place.folder.get(), place.name.c_str(), &place.status, AT_SYMLINK_NOFOLLOW)
            != 0) {
            if (errno != ENOENT) {
                failure = failureOf(errno);
                return std::nullopt;
            }
            place.exists = false;
            break;
        }
        place.exists = true;
        if (!S_ISLNK(place.status.st_mode))
            break;
        if (links == MostLinks) {
            failure = WriteFailure::LinkLoop;
            return std::nullopt;
        }
        std::string target(std::size_t(place.status.st_size) + 1, '\0');
        const ssize_t length =
                ::readlinkat(place.folder.get(), place.name.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size()) {
            failure = length < 0 ? failureOf(errno) : WriteFailure::Unknown;
            return std::nullopt;
        }
        target.resize(std::size_t(length));
        current = std::move(target);
        base = std::move(place.folder);
    }

    const Descriptor reached(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat status = {};
    if (!reached.valid()) {
        if (errno != ENOENT || place.exists) {
            failure = failureOf(errno);
            return std::nullopt;
        }
    } else if (!place.exists || ::fstat(reached.get(), &status) != 0
               || !sameFile(status, place.status)) {
        failure = WriteFailure::Changed; // the name changed meanwhile
        return std::nullopt;
    }
    return place;
}

/** A temporary file's name as the system takes it; the name is plain ASCII. */
std::string newNativeTemporaryName()
{
    return newTemporaryName().toStdString();
}

/**
 * Removes the temporary files that a writer killed before it finished left in `folder`: this
 * user's regular files of that name that nobody holds locked. A writer holds its own locked from
 * the moment it is made to the moment it is renamed, so one that is being written stays.
 */
void removeLeftovers(int folder)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return; // a folder that may not be read keeps what it has
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        // Latin-1 takes each byte for one character, so only the very bytes of such a name match.
        if (!isTemporaryName(QString::fromLatin1(entry->d_name)))
            continue;
        const Descriptor file(::openat(folder, entry->d_name,
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status = {}, named = {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file of that name, now that it is locked?
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(status, named))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

/** Whether unnamed temporary files may be given a name later: through /proc on Linux. */
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

/** Whether `error` says that the file system has no such thing at all (FUSE: ENOSYS). */
bool cannotStore(int error)
{
    return error == ENOTSUP || error == ENOSYS;
}

/** Whether the file may have the attribute: true unless the system says it has none. */
bool mayHaveAttribute(int fd, const char *name)
{
    return ::fgetxattr(fd, name, nullptr, 0) >= 0 || (errno != ENODATA && !cannotStore(errno));
}

/** Whether the folder takes new names but lets none go (chattr +a or +i). */
bool keepsEveryName(int folder)
{
    const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    return readable.valid() && ::ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) == 0
            && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

/** An attribute's value, or nothing, with errno set, when it cannot be read. */
std::optional<std::string> attributeValue(int fd, const char *name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(std::size_t(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(std::size_t(got));
            return value;
        }
        if (errno != ERANGE) // grown meanwhile: ask again
            return std::nullopt;
    }
}

/** The names of the file's extended attributes; nothing, with errno set, if unreadable. */
std::optional<std::vector<std::string>> attributeNames(int fd)
{
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return cannotStore(errno) ? std::make_optional<std::vector<std::string>>()
                                      : std::nullopt;
        list.assign(std::size_t(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(std::size_t(got));
            break;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

} // namespace

struct Replacement::Private : ReplacementRecord
{
    Place target;
    // The old file, opened for reading what it keeps besides its contents.
    Descriptor old;
    Descriptor file;
    // Empty while the new file has no name: the system removes it if the writer dies.
    std::string temporary;
    // Written in place (another owner's file): `file` is the old file itself, and `copy` a
    // complete, synced copy of its old contents under `temporary`, until the new ones are on disk.
    bool inPlace = false;
    Descriptor copy;

    bool failWithErrno() { return fail(failureOf(errno)); }

    bool inspect();
    bool mustWriteInPlace() const;
    bool openInPlace();
    bool restoreInPlace();
    bool commitInPlace();
    bool open();
    bool openNamed(mode_t mode);
    bool takeOver();
    bool copyAttributes();
    bool name();
    bool putInPlace();
    bool syncFolder();

    ~Private()
    {
        // Written in place and not finished: the old contents go back first, and their copy
        // stays if they cannot.
        if (!committed && inPlace && copy.valid() && !restoreInPlace())
            return;
        if (!committed && !temporary.empty())
            ::unlinkat(target.folder.get(), temporary.c_str(), 0);
    }
};

/** Whether what is there may be replaced: nothing, or a regular file that may be written. */
bool Replacement::Private::inspect()
{
    if (!target.exists)
        return true;
    // Only a regular file is replaced, never a folder, a pipe, a device or a socket; and a file
    // the user made read-only stays as it is, as it would for an editor that wrote in place.
    if (S_ISDIR(target.status.st_mode))
        return fail(WriteFailure::Folder);
    if (!S_ISREG(target.status.st_mode))
        return fail(WriteFailure::NotAFile);
    if (::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES || errno == EPERM ? fail(WriteFailure::ReadOnlyFile)
                                                 : failWithErrno();
    old = Descriptor(::openat(target.folder.get(), target.name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status = {};
    if (!old.valid() && (errno == EACCES || errno == EPERM)) {
        // A file that may be written but not read: what it keeps is read through its name.
        old = Descriptor(::openat(target.folder.get(), target.name.c_str(),
                                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    if (!old.valid() || ::fstat(old.get(), &status) != 0 || !sameFile(status, target.status))
        return old.valid() ? fail(WriteFailure::Changed) : failWithErrno();
    return true;
}

/**
 * Locks a new temporary file, so that another copy's clean-up leaves it; true when it is locked,
 * or when the file system has no locks (NFS without a lock manager: ENOLCK), where no clean-up
 * can lock it either. False, with errno EWOULDBLOCK, when another copy locked it first.
 */
bool lockNew(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

/**
 * Whether the old file must be written in place, as a plain write does: a new file could not be
 * given its owner (only root gives files away), or its group where the writer is no member of
 * it. A replacement would then hand another user's file to the writer.
 */
bool Replacement::Private::mustWriteInPlace() const
{
    if (!target.exists || ::geteuid() == 0)
        return false;
    if (target.status.st_uid != ::geteuid())
        return true;
    if (target.status.st_gid == ::getegid())
        return false;
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(int(groups.size()), groups.data());
    groups.resize(std::size_t(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), target.status.st_gid) == groups.end();
}

/** Copies everything `from` holds, from its start, to `to`; false with errno on a failure. */
bool copyContents(int from, int to)
{
    std::vector<char> chunk(64 * 1024);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                    ::pwrite(to, chunk.data() + done, std::size_t(got - done), at + done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (written == 0)
                    errno = ENOSPC;
                return false;
            }
            done += written;
        }
        at += got;
    }
}

/**
 * Makes a complete copy of the old contents beside the file, synced with its name, and then
 * opens the old file itself for the new contents. Without a copy (the old file may not be read,
 * the disk has no room for it), nothing is changed.
 */
bool Replacement::Private::openInPlace()
{
    inPlace = true;
    // The copy must be readable, and must be able to go again.
    const int access = ::fcntl(old.get(), F_GETFL);
    if (access < 0 || (access & O_ACCMODE) == O_WRONLY || keepsEveryName(target.folder.get()))
        return fail(WriteFailure::AccessDenied);
    if (!openNamed(0600))
        return false;
    copy = std::move(file);
    if (!copyContents(old.get(), copy.get()) || ::fsync(copy.get()) != 0)
        return failWithErrno();
    if (!syncFolder())
        return false;
    file = Descriptor(::openat(target.folder.get(), target.name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status = {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !sameFile(status, target.status))
        return file.valid() ? fail(WriteFailure::Changed) : failWithErrno();
    return ::ftruncate(file.get(), 0) == 0 || failWithErrno();
}

/** Puts the old contents back from their copy; true when they are back and on disk. */
bool Replacement::Private::restoreInPlace()
{
    if (!file.valid())
        return true; // the old file was never opened for writing: it is as it was
    return ::ftruncate(file.get(), 0) == 0 && copyContents(copy.get(), file.get())
            && ::fsync(file.get()) == 0;
}

/** The new contents on disk, then the copy of the old ones goes. */
bool Replacement::Private::commitInPlace()
{
    if (::fsync(file.get()) != 0)
        return failWithErrno();
    committed = true;
    ::unlinkat(target.folder.get(), temporary.c_str(), 0);
    temporary.clear();
    return syncFolder();
}

bool Replacement::Private::open()
{
    // The new contents are the writer's alone while they are written; a new file gets what the
    // system gives any new file there (the umask, the folder's default access list).
    const mode_t mode = target.exists ? 0600 : 0666;
    // A folder that lets no name go (chattr +a or +i) would keep the temporary name, or the old
    // file under it, for good; only an unnamed new file can be given a name there in one step.
    const bool keepsNames = keepsEveryName(target.folder.get());
    if (keepsNames && target.exists)
        return fail(WriteFailure::AccessDenied);
    if (canNameUnnamedFiles()) {
        file = Descriptor(::openat(target.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (file.valid()) {
            // Nobody else can reach a file without a name: a lock that fails costs nothing.
            (void)lockNew(file.get());
            return true;
        }
        // Some file systems have no unnamed files: the file then has a name from the start.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return failWithErrno();
    }
    if (keepsNames)
        return fail(WriteFailure::AccessDenied);
    return openNamed(mode);
}

bool Replacement::Private::openNamed(mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = newNativeTemporaryName();
        Descriptor made(::openat(target.folder.get(), name.c_str(),
                                 O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!made.valid()) {
            if (errno == EEXIST)
                continue;
            return failWithErrno();
        }
        // Locked at once; should another writer's clean-up have taken it in the moment
        // between, it is gone or no longer this file, and another name is tried.
        struct stat status = {}, named = {};
        const bool locked = lockNew(made.get()) && ::fstat(made.get(), &status) == 0
                && ::fstatat(target.folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile(status, named);
        if (!locked)
            continue;
        file = std::move(made);
        temporary = std::move(name);
        return true;
    }
    return fail(WriteFailure::Unknown);
}

/**
 * Gives the new file the old one's owner, group, permission bits and attributes. A change the
 * file system refuses or cannot store (FAT, exFAT and NTFS give every file what the mount says)
 * is no failure where the new file has what was wanted already.
 */
bool Replacement::Private::takeOver()
{
    if (!target.exists)
        return true;
    const struct stat &status = target.status;
    struct stat made = {};
    if (::fstat(file.get(), &made) != 0)
        return failWithErrno();
    // Root may give the file to anybody; a user may give it any group they belong to (a new
    // file in a setgid folder has the folder's group). Where that is not allowed the file stays
    // the writer's, as any new file would.
    if (::geteuid() == 0 && (made.st_uid != status.st_uid || made.st_gid != status.st_gid))
        (void)::fchown(file.get(), status.st_uid, status.st_gid);
    else if (::geteuid() != 0 && made.st_gid != status.st_gid)
        (void)::fchown(file.get(), uid_t(-1), status.st_gid);
    // An access list the folder handed down is not the old file's.
    if (::fremovexattr(file.get(), AccessListAttribute) != 0 && errno != ENODATA
        && !cannotStore(errno)) {
        const int error = errno;
        if (mayHaveAttribute(file.get(), AccessListAttribute)) {
            errno = error;
            return failWithErrno();
        }
    }
    const mode_t mode = status.st_mode & 0777;
    if (::fchmod(file.get(), mode) != 0) {
        const int error = errno;
        if (::fstat(file.get(), &made) != 0 || (made.st_mode & 07777) != mode) {
            errno = error;
            return failWithErrno();
        }
    }
    return copyAttributes();
}

/**
 * Copies every extended attribute the process may set. The access list comes last of all and
 * must be copied: without it, the permission bits alone would give the group what the list's
 * mask gave, and take from the users it names what it gave them.
 */
bool Replacement::Private::copyAttributes()
{
    const std::optional<std::vector<std::string>> names = attributeNames(old.get());
    if (!names)
        return fail(WriteFailure::RightsNotKept);
    bool hasAccessList = false;
    for (const std::string &name : *names) {
        if (name == AccessListAttribute) {
            hasAccessList = true;
            continue;
        }
        if (name == CapabilitiesAttribute)
            continue;
        const std::optional<std::string> value = attributeValue(old.get(), name.c_str());
        if (!value)
            continue; // gone meanwhile, or not ours to read
        if (::fsetxattr(file.get(), name.c_str(), value->data(), value->size(), 0) != 0
            && errno != EPERM && errno != EACCES && !cannotStore(errno))
            return failWithErrno();
    }
    if (!hasAccessList)
        return true;
    const std::optional<std::string> list = attributeValue(old.get(), AccessListAttribute);
    if (!list)
        return errno == ENODATA || fail(WriteFailure::RightsNotKept);
    return ::fsetxattr(file.get(), AccessListAttribute, list->data(), list->size(), 0) == 0
            || fail(WriteFailure::RightsNotKept);
}

/** Gives an unnamed new file its temporary name, beside the target, for the final rename. */
bool Replacement::Private::name()
{
    if (!temporary.empty())
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = newNativeTemporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), target.folder.get(), name.c_str(), AT_SYMLINK_FOLLOW)
            == 0) {
            temporary = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return failWithErrno();
    }
    return fail(WriteFailure::Unknown);
}

/**
 * Puts the new file at the target's name. A new file never replaces one that appeared there
 * meanwhile; an unnamed one gets the name itself, in one step. An old file is swapped with the
 * new one, so that only what was checked is replaced: had a pipe, a device, a socket or a link
 * taken its name meanwhile, it is swapped back and stays. Where the file system swaps no names,
 * the name is checked once more just before the rename.
 */
bool Replacement::Private::putInPlace()
{
    const int folder = target.folder.get();
    const char *name = target.name.c_str();
    if (!target.exists) {
        // An unnamed new file has no temporary name yet.
        const int placed = temporary.empty()
                ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(file.get())).c_str(),
                           folder, name, AT_SYMLINK_FOLLOW)
                : ::renameat2(folder, temporary.c_str(), folder, name, RENAME_NOREPLACE);
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS) && !temporary.empty()) {
            // No such rename here (FUSE, NFS): the name is taken only if it is still free.
            struct stat there = {};
            if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0)
                return fail(WriteFailure::Appeared);
            if (::renameat(folder, temporary.c_str(), folder, name) != 0)
                return failWithErrno();
        } else if (placed != 0) {
            return errno == EEXIST ? fail(WriteFailure::Appeared) : failWithErrno();
        }
        temporary.clear();
        committed = true;
        return true;
    }
    if (!this->name())
        return false;
    if (::renameat2(folder, temporary.c_str(), folder, name, RENAME_EXCHANGE) == 0) {
        struct stat swapped = {};
        // What was there is now under the temporary name.
        if (::fstatat(folder, temporary.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) != 0)
            swapped = {};
        else if (!S_ISREG(swapped.st_mode)) {
            ::renameat2(folder, temporary.c_str(), folder, name, RENAME_EXCHANGE);
            return fail(WriteFailure::NotAFile);
        }
        committed = true;
        // The old file goes, unless its name was taken meanwhile (another copy's clean-up
        // removed it, and a new temporary file has the name).
        struct stat named = {};
        if (::fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(named, swapped))
            ::unlinkat(folder, temporary.c_str(), 0);
        temporary.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return failWithErrno();
    struct stat there = {};
    if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) != 0)
        return failWithErrno();
    if (!S_ISREG(there.st_mode))
        return fail(WriteFailure::NotAFile);
    if (::renameat(folder, temporary.c_str(), folder, name) != 0)
        return failWithErrno();
    temporary.clear();
    committed = true;
    return true;
}

/**
 * Makes the rename last: until the folder is synced, a power cut may undo it. A folder that may
 * be written but not read (a drop box) cannot be opened to be synced: then the whole file system
 * the file lies on is synced, which takes the folder with it.
 */
bool Replacement::Private::syncFolder()
{
    const Descriptor folder(::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() && (errno == EACCES || errno == EPERM))
        return ::syncfs(file.get()) == 0 || fail(WriteFailure::NotLasting);
    // Some file systems cannot sync a folder and need not: that is no failure.
    if (folder.valid() && (::fsync(folder.get()) == 0 || errno == EINVAL || errno == ENOTSUP))
        return true;
    return fail(WriteFailure::NotLasting);
}

Replacement::Replacement(const NativeName &name)
    : d(std::make_unique<Private>())
{
    if (name.isEmpty()) {
        d->fail(WriteFailure::NoFolder);
        return;
    }
    if (name.holdsNul()) {
        d->fail(WriteFailure::InvalidName);
        return;
    }
    std::optional<Place> target = locate(name.path().native(), d->failure);
    if (!target)
        return;
    d->target = std::move(*target);
    if (!d->inspect())
        return;
    removeLeftovers(d->target.folder.get());
    if (d->mustWriteInPlace())
        d->openInPlace();
    else
        d->open();
}

Replacement::~Replacement() = default;

bool Replacement::isOpen() const
{
    return d->file.valid() && d->failure == WriteFailure::None;
}

bool Replacement::write(const char *data, qint64 size)
{
    // Each write reaches the disk's cache or fails there and then.
    while (size > 0 && isOpen()) {
        const ssize_t written = ::write(d->file.get(), data, std::size_t(size));
        if (written < 0) {
            if (errno != EINTR)
                d->failWithErrno();
            continue;
        }
        if (written == 0)
            d->fail(WriteFailure::DiskFull);
        data += written;
        size -= written;
    }
    return isOpen() && size == 0;
}

bool Replacement::commit()
{
    if (!isOpen())
        return false;
    if (d->inPlace)
        return d->commitInPlace();
    if (!d->takeOver())
        return false;
    if (::fsync(d->file.get()) != 0)
        return d->failWithErrno();
    return d->putInPlace() && d->syncFolder();
}

WriteFailure Replacement::failure() const
{
    return d->failure;
}

} // namespace files::detail
