#pragma once

#include "privileges.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

/** Why MakeObstacle made nothing. */
inline const char *const CannotMakeObstacle =
        "this process may not make that here: a device node needs root, and a read-only file "
        "stops root only once it gave up its power over file permissions";

namespace detail {

inline bool writeKept(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write("kept") == 4 && file.flush();
}

/** A socket file of that name, as a program serving on it would leave there. */
inline bool makeSocket(const QByteArray &native)
{
    sockaddr_un address = {};
    if (std::size_t(native.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace detail

/**
 * Puts `situation` where the program is to write, or read, the file `name`, and returns the name
 * to give the program; nothing when this process may not make it here. The situations:
 * - "folder": a folder of that name, holding a file "kept" with the bytes "kept";
 * - "missing folder": nothing is made; the name returned lies in a folder that is not there;
 * - "read-only": the file, holding "kept", without write permission;
 * - "read-only folder": the file, holding "kept", in its folder, which loses its write
 *   permission (for the caller to give back, so that the folder can be removed);
 * - "fifo", "link to fifo": a pipe of that name, or a link to one beside it;
 * - "device", "link to device": a device node like /dev/null, or a link to one beside it;
 * - "socket": a socket file.
 * A read-only file stops root only while it gives up its power (ObeyFilePermissions).
 */
inline std::optional<QString> makeObstacle(const QString &situation, const QString &name)
{
    const QFileInfo info(name);
    bool made = false;
    if (situation == "folder") {
        made = QDir().mkdir(name) && detail::writeKept(name + QStringLiteral("/kept"));
    } else if (situation == "missing folder") {
        return info.path() + QStringLiteral("/missing/") + info.fileName();
    } else if (situation == "read-only" || situation == "read-only folder") {
        if (!filePermissionsBind())
            return std::nullopt;
        const QString locked = situation == "read-only" ? name : info.path();
        made = detail::writeKept(name) && ::chmod(QFile::encodeName(locked).constData(), 0500) == 0;
    } else if (situation == "socket") {
        made = detail::makeSocket(QFile::encodeName(name));
    } else {
        // A pipe or a device node of that name; or beside it, with a link to it in its place.
        const bool linked = situation.startsWith(QStringLiteral("link to "));
        const QString kind = linked ? situation.mid(8) : situation;
        const QString node = linked ? name + QLatin1Char('.') + kind : name;
        const QByteArray native = QFile::encodeName(node);
        if (kind == "fifo") {
            made = ::mkfifo(native.constData(), 0644) == 0;
        } else if (kind == "device") {
            made = ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            if (!made && errno == EPERM)
                return std::nullopt;
        } else {
            qFatal("MakeObstacle: there is no situation \"%s\"", qPrintable(situation));
        }
        if (made && linked)
            made = ::symlink(QFile::encodeName(QFileInfo(node).fileName()).constData(),
                             QFile::encodeName(name).constData())
                    == 0;
    }
    // Nothing else is refused in a folder of the test's own: a failure means it is not as it was.
    if (!made)
        qFatal("MakeObstacle: making a %s at %s failed: %s", qPrintable(situation),
               QFile::encodeName(name).constData(), std::strerror(errno));
    return name;
}

} // namespace testsupport
