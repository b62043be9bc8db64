#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace model {

/**
 * Replaces the file at `path` with `bytes`, or creates it. The new contents are written
 * completely to a file beside the old one first and then renamed over it, so a failure at any
 * point (a folder in the way, a missing folder, a full disk) leaves the old file as it was.
 * On failure returns false and, if `error` is given, a description of what failed.
 */
bool ReplaceFile(const std::filesystem::path &path, std::string_view bytes,
                 std::string *error = nullptr);

} // namespace model
