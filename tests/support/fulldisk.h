#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>
#include <fstream>

#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

/** Why FullDisk mounted nothing. */
inline const char *const CannotMountDisk =
        "a small file system can be mounted only by root, where the system allows it";

/**
 * A 64 KiB file system mounted on `folder` while it lives, made if need be; once the test has put
 * its files there, fill() takes the rest of its space. Only root can mount it, where the system
 * allows it: the caller skips unless mounted().
 */
class FullDisk
{
public:
    explicit FullDisk(const QString &folder)
        : mFolder(QFile::encodeName(folder))
    {
        mMounted = ::geteuid() == 0 && QDir().mkpath(folder)
                && ::mount("tmpfs", mFolder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        // A test that failed while inside leaves it busy: it then goes once it is let go.
        if (mMounted && ::umount(mFolder.constData()) != 0)
            ::umount2(mFolder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return mMounted; }

    /**
     * Writes a file "filler" larger than the space that is left, whose write fails for that;
     * true when not a byte is left.
     */
    bool fill() const
    {
        const std::filesystem::path folder(mFolder.toStdString());
        {
            std::ofstream filler(folder / "filler", std::ios::binary | std::ios::trunc);
            const QByteArray bytes(1 << 20, 'f');
            filler.write(bytes.constData(), bytes.size());
        }
        std::error_code error;
        return std::filesystem::space(folder, error).available == 0 && !error;
    }

private:
    QByteArray mFolder;
    bool mMounted = false;
};

} // namespace testsupport
