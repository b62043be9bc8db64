#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace levellist {

/**
 * DATEN.DAT is Windows-1252 text. The conversion is a table of its own, since Qt offers this
 * code page only where it is built with ICU. The five bytes the code page leaves undefined (0x81,
 * 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, so every byte
 * has exactly one character and back.
 */
QString fromWindows1252(std::string_view bytes);

/** The bytes of `text` in Windows-1252, or nothing if it holds a character the code page lacks. */
std::optional<std::string> toWindows1252(const QString &text);

} // namespace levellist
