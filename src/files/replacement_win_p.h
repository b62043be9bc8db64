#pragma once

#include <functional>

namespace files::detail {

/**
 * How the Windows half calls ReplaceFileW: `replaced` gets the contents of `replacement`, and the
 * old file is renamed to `backup` on the way. True on success; on failure the system's error is
 * the thread's last error, as after ReplaceFileW itself. Tests put a stand-in here that leaves
 * the files as the system's documented failures do, or holds a file first.
 */
using ReplaceCall = std::function<bool(const wchar_t *replaced, const wchar_t *replacement,
                                       const wchar_t *backup)>;

/** The call every replacement makes; ReplaceFileW unless a test has set another. */
ReplaceCall &replaceCall();

} // namespace files::detail
