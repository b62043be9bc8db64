// Windows' own code page 1252.
#include "systemcodec.h"

#include <windows.h>

#include <string>

std::optional<QString> systemWindows1252(const QByteArray &bytes)
{
    // MultiByteToWideChar returns 0 for a length of zero, just as it does on failure, so empty
    // input is answered beforehand.
    if (bytes.isEmpty())
        return QString();
    const int size = int(bytes.size());
    // Without a buffer, the call only returns the length needed.
    const int length =
            MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, bytes.constData(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, bytes.constData(), size, text.data(), length);
    return QString::fromStdWString(text);
}
