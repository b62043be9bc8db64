#pragma once

// The part of obstacles.h that only Unix systems have; obstacles.h includes it.

#include "privileges.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport::detail {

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

/**
 * The situations of makeObstacle that only a Unix system has: whether it made `situation` at
 * `name`, or nothing when this process may not make it here.
 */
inline std::optional<bool> makeUnixObstacle(const QString &situation, const QString &name)
{
    const QFileInfo info(name);
    if (situation == "read-only" || situation == "read-only folder") {
        if (!filePermissionsBind())
            return std::nullopt;
        const QString locked = situation == "read-only" ? name : info.path();
        return writeKept(name) && ::chmod(QFile::encodeName(locked).constData(), 0500) == 0;
    }
    if (situation == "socket")
        return makeSocket(QFile::encodeName(name));

    // A pipe or a device node of that name; or beside it, with a link to it in its place.
    const bool linked = situation.startsWith(QStringLiteral("link to "));
    const QString kind = linked ? situation.mid(8) : situation;
    const QString node = linked ? name + QLatin1Char('.') + kind : name;
    const QByteArray native = QFile::encodeName(node);
    bool made = false;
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
    return made;
}

} // namespace testsupport::detail
