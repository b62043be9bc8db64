#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <optional>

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

} // namespace detail

} // namespace testsupport

#ifdef Q_OS_UNIX
#include "obstacles_unix.h"
#endif

namespace testsupport {

/**
 * Puts `situation` where the program is to write, or read, the file `name`, and returns the name
 * to give the program; nothing when this process may not make it here. The situations:
 * - "folder": a folder of that name, holding a file "kept" with the bytes "kept";
 * - "missing folder": nothing is made; the name returned lies in a folder that is not there;
 * and on Unix systems only (obstacles_unix.h):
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
    } else {
#ifdef Q_OS_UNIX
        const std::optional<bool> unixMade = detail::makeUnixObstacle(situation, name);
        if (!unixMade)
            return std::nullopt;
        made = *unixMade;
#else
        qFatal("MakeObstacle: there is no situation \"%s\" on this system", qPrintable(situation));
#endif
    }
    // Nothing else is refused in a folder of the test's own: a failure means it is not as it was.
    if (!made)
        qFatal("MakeObstacle: making a %s at %s failed: %s", qPrintable(situation),
               QFile::encodeName(name).constData(), std::strerror(errno));
    return name;
}

} // namespace testsupport
