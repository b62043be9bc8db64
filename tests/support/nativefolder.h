#pragma once

// A temporary folder for files whose names are bytes that need not be text: Unix systems only.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

/**
 * A fresh temporary folder that takes and lists names as the system's bytes. It removes what
 * it holds itself, by those bytes: Qt sees each name decoded, lossily for one that is no UTF-8,
 * and could not remove it.
 */
class NativeFolder
{
public:
    NativeFolder() = default;
    ~NativeFolder()
    {
        for (const QByteArray &name : entries()) {
            const QByteArray path = pathOf(name);
            if (::unlink(path.constData()) != 0)
                ::rmdir(path.constData());
        }
    }
    NativeFolder(const NativeFolder &) = delete;
    NativeFolder &operator=(const NativeFolder &) = delete;

    bool isValid() const { return mDir.isValid(); }
    /** The folder's own path, which is text. */
    QString path() const { return mDir.path(); }
    QByteArray pathOf(const QByteArray &name) const
    {
        return QFile::encodeName(mDir.path()) + '/' + name;
    }

    /** Makes `bytes` the contents of the file `name`; whether it worked. */
    bool write(const QByteArray &name, const QByteArray &bytes) const
    {
        const int fd =
                ::open(pathOf(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written =
                ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
        return ::close(fd) == 0 && written;
    }

    /** The bytes of the file `name`, or nothing when it cannot be read. */
    std::optional<QByteArray> contentsOf(const QByteArray &name) const
    {
        const int fd = ::open(pathOf(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        QByteArray bytes;
        char piece[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, piece, sizeof piece)) > 0)
            bytes.append(piece, got);
        ::close(fd);
        if (got < 0)
            return std::nullopt;
        return bytes;
    }

    /** The permission bits of `name`, or -1 when there is nothing of that name. */
    int modeOf(const QByteArray &name) const
    {
        struct stat status;
        return ::lstat(pathOf(name).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }

    /** The names in the folder, sorted by their bytes. */
    QList<QByteArray> entries() const
    {
        QList<QByteArray> names;
        DIR *const dir = ::opendir(QFile::encodeName(mDir.path()).constData());
        if (!dir)
            return names;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    QTemporaryDir mDir;
};

} // namespace testsupport
