/*
 * Finds a NUL by searching the native string over its full length.
 */
#include "nativename.h"

namespace files {

bool NativeName::holdsNul() const
{
    return mPath.native().find(std::filesystem::path::value_type())
            != std::filesystem::path::string_type::npos;
}

} // namespace files
