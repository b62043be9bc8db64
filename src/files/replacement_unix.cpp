#include "replacement_p.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::detail {

namespace {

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

} // namespace

struct Replacement::Private
{
    QString target;
    QString folder;
    // The save file gets a short name of its own and is renamed over the target after; with the
    // target's name plus a suffix, a long name could never be saved.
    QString temporary;
    OldFile old;
    mode_t umask = 0;
    // Unset when the target must not be replaced; a save file not committed removes itself.
    std::optional<QSaveFile> file;
};

Replacement::Replacement(const QString &name)
    : d(std::make_unique<Private>())
{
    d->target = followLinks(name);
    d->folder = QFileInfo(d->target).absolutePath();
    if (!inspect(QFile::encodeName(d->target), d->old))
        return;
    // While it is written the file is the writer's alone, even where it must have a name.
    d->umask = ::umask(077);
    d->temporary = temporaryNameIn(d->folder);
    d->file.emplace(d->temporary);
    const bool opened = d->file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    ::umask(d->umask);
    if (!opened)
        d->file.reset();
}

Replacement::~Replacement() = default;

bool Replacement::isOpen() const
{
    return d->file.has_value();
}

bool Replacement::write(const char *data, qint64 size)
{
    // The file is unbuffered, so each write reaches the disk's cache or fails there and then.
    return d->file && d->file->write(data, size) == size;
}

bool Replacement::commit()
{
    if (!d->file)
        return false;
    QSaveFile &file = *d->file;
    if (!takeOver(file.handle(), d->old, d->umask) || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (std::rename(QFile::encodeName(d->temporary).constData(),
                    QFile::encodeName(d->target).constData())
        != 0) {
        QFile::remove(d->temporary);
        return false;
    }
    return syncFolder(d->folder);
}

} // namespace files::detail
