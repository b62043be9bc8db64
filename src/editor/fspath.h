#pragma once

#include <QString>

#include <filesystem>

namespace editor {

/** A file name from Qt as the standard library's path, in the file system's own encoding. */
std::filesystem::path toFsPath(const QString &name);

} // namespace editor
