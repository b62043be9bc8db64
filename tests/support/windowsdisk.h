#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

/** Runs a command line of the test's own; the tools' output goes to the test's. */
inline bool runTool(const QString &command)
{
    return std::system(QFile::encodeName(command).constData()) == 0;
}

/** `text` quoted for the shell. */
inline QString quoted(QString text)
{
    return "'" + text.replace("'", "'\\''") + "'";
}

/**
 * A disk image of a Windows file system, made and mounted in `folder`/mount while it lives, as a
 * Kavro player's Windows partition or USB stick is: by a FUSE driver, or by the kernel's, and
 * either for everybody (as root with umask=000, the usual way in /etc/fstab) or for one user (with
 * the user's ids, as the desktop mounts it). Needs root; why it could not be mounted is in
 * whyNot().
 */
class WindowsDisk
{
public:
    WindowsDisk(const QString &folder, const QString &system, const QString &driver,
                const QString &mountedFor, bool savedByUser)
        : mImage(folder + "/disk.img")
        , mMount(folder + "/mount")
    {
        if (::geteuid() != 0) {
            mWhyNot = "making and mounting a disk image needs root";
            return;
        }
        struct Kind
        {
            QString maker;
            QString fuse;   // how the FUSE driver mounts IMAGE (or DEVICE) on MOUNT with OPTIONS
            QString kernel; // the kernel's driver
            bool needsDevice;
            bool takesIds;
        };
        const QMap<QString, Kind> kinds = {
                {"ntfs",
                 {"mkntfs -q -F -f", "ntfs-3g -o OPTIONS IMAGE MOUNT", "ntfs3", false, true}},
                {"exfat",
                 {"mkfs.exfat", "mount.exfat-fuse -o OPTIONS DEVICE MOUNT", "exfat", true, true}},
                {"vfat", {"mkfs.vfat", "fusefat -o rw+ IMAGE MOUNT", "vfat", false, false}},
        };
        const Kind kind = kinds.value(system);
        const QString maker = kind.maker.section(' ', 0, 0);
        const QString fuse = kind.fuse.section(' ', 0, 0);
        for (const QString &tool : {maker, fuse}) {
            if (QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin"})
                        .isEmpty()) {
                mWhyNot = tool
                        + " is not installed (Debian: ntfs-3g, exfatprogs, exfat-fuse, "
                          "dosfstools, fusefat)";
                return;
            }
        }
        if (driver == "kernel") {
            QFile systems("/proc/filesystems");
            if (!systems.open(QIODevice::ReadOnly)
                || !systems.readAll().split('\n').contains("\t" + kind.kernel.toLatin1())) {
                mWhyNot = "the kernel here has no " + kind.kernel + " driver";
                return;
            }
        } else if (!kind.takesIds && (mountedFor == "user" || savedByUser)) {
            mWhyNot = fuse + " gives every file to root, for root alone";
            return;
        }
        const QString options = mountedFor == "user" ? "uid=4242,gid=4242" : "umask=000";
        if (!QDir().mkpath(mMount) || !runTool("truncate -s 16M " + quoted(mImage))
            || !runTool(kind.maker + " " + quoted(mImage) + " >/dev/null 2>&1")) {
            mWhyNot = "the image could not be made";
            return;
        }
        QString command;
        if (driver == "kernel") {
            command = "mount -t " + kind.kernel + " -o loop," + options + " " + quoted(mImage) + " "
                    + quoted(mMount);
        } else {
            QString device = mImage;
            if (kind.needsDevice) {
                QProcess loop;
                loop.start("losetup", {"-f", "--show", mImage});
                loop.waitForFinished();
                mDevice = QString::fromLocal8Bit(loop.readAllStandardOutput()).trimmed();
                if (mDevice.isEmpty()) {
                    mWhyNot = "no loop device is free here";
                    return;
                }
                device = mDevice;
            }
            command = kind.fuse;
            command.replace("OPTIONS", options)
                    .replace("IMAGE", quoted(mImage))
                    .replace("DEVICE", quoted(device))
                    .replace("MOUNT", quoted(mMount));
        }
        if (!runTool(command + " >/dev/null 2>&1")) {
            mWhyNot = "the image could not be mounted (" + command + ")";
            return;
        }
        mMounted = true;
        // The folder of the image's root: writable as the mount says.
        if (mountedFor == "shared")
            ::chmod(QFile::encodeName(mMount).constData(), 0777);
    }
    WindowsDisk(const WindowsDisk &) = delete;
    WindowsDisk &operator=(const WindowsDisk &) = delete;
    ~WindowsDisk()
    {
        if (mMounted)
            runTool("umount " + quoted(mMount) + " || fusermount -u " + quoted(mMount));
        if (!mDevice.isEmpty())
            runTool("losetup -d " + quoted(mDevice));
    }

    bool mounted() const { return mMounted; }
    QString whyNot() const { return mWhyNot; }
    QString path() const { return mMount; }

private:
    QString mImage;
    QString mMount;
    QString mDevice;
    QString mWhyNot;
    bool mMounted = false;
};

} // namespace testsupport
