#pragma once

#include <QString>

#include <string>

#include <windows.h>

namespace files::detail {

/**
 * The name as Windows' file functions take it at any length: the full path the system itself
 * makes of `name` for a plain open (the current folder and drive, `..`, trailing dots and spaces
 * dropped, as GetFullPathNameW does), with the `\\?\` prefix (`\\?\UNC\` for a network path), so
 * that no limit of MAX_PATH applies. Empty, with the system's error, when it makes none.
 */
std::wstring systemName(const QString &name);

/** The folder part of a name systemName() gave, without the separator after it. */
std::wstring folderOf(const std::wstring &name);

/** The last part of a name systemName() gave. */
std::wstring leafOf(const std::wstring &name);

/**
 * What `handle`, opened by `name`, reaches, named as systemName() names it: every link and
 * junction on the way followed and every short (8.3) name in its long form, as far as the system
 * tells. Where it names no final path (some network and virtual drives do not), the long form of
 * `name`, or `name` itself.
 */
std::wstring finalNameOf(HANDLE handle, const std::wstring &name);

/**
 * The name a symbolic link as the last part of `name` leads to, link after link, as CreateFileW
 * follows it; `name` itself when its last part is no link (or not there). Empty, with
 * ERROR_CANT_RESOLVE_FILENAME, after more links than the system follows.
 */
std::wstring followLastLinks(const std::wstring &name);

/** Whether anything of that name is there, a link that leads nowhere included. */
bool entryExists(const std::wstring &name);

} // namespace files::detail
