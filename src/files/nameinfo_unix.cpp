/*
 * Checks type and owner with a single lstat, without connecting to the socket.
 */
#include "nameinfo.h"

#include "nativename.h"

#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool isOwnSocket(const NativeName &name)
{
    if (name.isEmpty() || name.holdsNul())
        return false;
    struct stat status = {};
    // The owner must be the real user, not the effective one.
    return ::lstat(name.path().c_str(), &status) == 0 && S_ISSOCK(status.st_mode)
            && status.st_uid == ::getuid();
}

} // namespace files
