#pragma once

#include "nativename.h"

namespace files {

/**
 * Whether anything has the name: a file, a folder, a device, a pipe, a socket, or a link, one
 * that leads nowhere included. A name in a folder that cannot be searched, and one that names no
 * file (empty, or with a NUL), is taken by nothing.
 */
bool nameTaken(const NativeName &name);

/** Whether the name is a folder, or a link that leads to one. */
bool isFolder(const NativeName &name);

/**
 * Whether the name is a socket of this user's own: the name itself, not what a link there leads
 * to. Unix only (nameinfo_unix.cpp).
 */
bool isOwnSocket(const NativeName &name);

} // namespace files
