/*
 * Answers from a name's file status alone, without opening anything; a status that cannot be read
 * counts as no.
 */
#include "nameinfo.h"

#include "nativename.h"

#include <filesystem>
#include <system_error>

namespace files {

bool nameTaken(const NativeName &name)
{
    if (name.isEmpty() || name.holdsNul())
        return false;
    std::error_code error;
    // symlink_status does not follow a link, so a dangling one still counts.
    return std::filesystem::exists(std::filesystem::symlink_status(name.path(), error));
}

bool isFolder(const NativeName &name)
{
    if (name.isEmpty() || name.holdsNul())
        return false;
    std::error_code error;
    return std::filesystem::is_directory(name.path(), error);
}

} // namespace files
