#include "replacefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <streambuf>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

/** Hands what is streamed to the save file in large pieces and notes the first failure. */
class SaveFileBuffer : public std::streambuf
{
public:
    explicit SaveFileBuffer(QSaveFile &file)
        : mFile(file)
    {
        setp(mChunk.data(), mChunk.data() + mChunk.size());
    }

    bool failed() const { return mFailed; }

protected:
    int_type overflow(int_type c) override
    {
        if (!writeOut())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char *data, std::streamsize size) override
    {
        if (size < std::streamsize(mChunk.size()))
            return std::streambuf::xsputn(data, size);
        // A large piece goes straight to the file, after what waits before it.
        if (!writeOut() || !writeAll(data, size))
            return 0;
        return size;
    }

    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut()
    {
        const bool written = writeAll(pbase(), pptr() - pbase());
        setp(mChunk.data(), mChunk.data() + mChunk.size());
        return written;
    }

    bool writeAll(const char *data, std::streamsize size)
    {
        // The file is unbuffered, so each write reaches the disk's cache or fails there and then.
        if (!mFailed && size > 0 && mFile.write(data, size) != size)
            mFailed = true;
        return !mFailed;
    }

    QSaveFile &mFile;
    std::array<char, 64 * 1024> mChunk {};
    bool mFailed = false;
};

/** The file a name stands for: a link is followed to what it names, even if that is missing. */
QString followLinks(const QString &name)
{
    QFileInfo info(name);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

/** A name in `folder` that nothing has, of the same short length whatever the target's name. */
QString temporaryNameIn(const QString &folder)
{
    for (;;) {
        const QString name = folder + QStringLiteral("/.zizoravir-")
                + QString::number(QRandomGenerator::global()->generate(), 16)
                          .rightJustified(8, u'0')
                + QStringLiteral(".tmp");
        if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink())
            return name;
    }
}

/** Renames `from` to `to`, replacing what has that name. */
bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    std::error_code error;
    std::filesystem::rename(from.toStdWString(), to.toStdWString(), error);
    return !error;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

#ifdef Q_OS_UNIX
struct OldFile
{
    bool exists = false;
    struct stat status = {};
};

/** What is there now; false when it is something that must not be replaced. */
bool inspect(const QByteArray &target, OldFile &old)
{
    if (::stat(target.constData(), &old.status) != 0)
        return errno == ENOENT; // a new file
    old.exists = true;
    // Only a regular file is replaced, never a folder, a pipe, a device or a socket; and a file the
    // user made read-only stays as it is, as it would for an editor that wrote in place.
    return S_ISREG(old.status.st_mode)
            && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0;
}

/** Gives the new file the old one's owner, group and permission bits as far as allowed. */
bool takeOver(int fd, const OldFile &old, mode_t umask)
{
    if (!old.exists)
        return ::fchmod(fd, 0666 & ~umask) == 0;
    // Root may give the file to anybody; a user may give it any group they belong to. Where
    // that is not allowed the file stays the writer's, as any new file would.
    if (::geteuid() == 0)
        (void)::fchown(fd, old.status.st_uid, old.status.st_gid);
    else if (old.status.st_gid != ::getegid())
        (void)::fchown(fd, uid_t(-1), old.status.st_gid);
    return ::fchmod(fd, old.status.st_mode & 0777) == 0;
}

/** Makes the rename in `folder` last: until the folder is synced, a power cut may undo it. */
bool syncFolder(const QString &folder)
{
    const int fd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder and need not: that is no failure.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return synced;
}
#endif

} // namespace

bool replaceFile(const QString &name, const std::function<bool(std::ostream &)> &write)
{
    const QString target = followLinks(name);
    const QString folder = QFileInfo(target).absolutePath();
#ifdef Q_OS_UNIX
    OldFile old;
    if (!inspect(QFile::encodeName(target), old))
        return false;
    // While it is written the file is the writer's alone, even where it must have a name.
    const mode_t umask = ::umask(077);
#endif
    // The save file gets a short name of its own and is renamed over the target after; with the
    // target's name plus a suffix, a long name could never be saved.
    const QString temporary = temporaryNameIn(folder);
    QSaveFile file(temporary);
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
#ifdef Q_OS_UNIX
    ::umask(umask);
#endif
    if (!opened)
        return false;

    SaveFileBuffer buffer(file);
    std::ostream out(&buffer);
    const bool produced = write(out);
    out.flush();
    // A full disk may show only here, so each step is checked before the old file goes.
    bool complete = produced && out.good() && !buffer.failed();
#ifdef Q_OS_UNIX
    complete = complete && takeOver(file.handle(), old, umask) && ::fsync(file.handle()) == 0;
#endif
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (!renameOver(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
#ifdef Q_OS_UNIX
    return syncFolder(folder);
#else
    return true;
#endif
}

bool replaceFile(const QString &name, std::string_view bytes)
{
    return replaceFile(name, [bytes](std::ostream &out) {
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return true;
    });
}

} // namespace files
