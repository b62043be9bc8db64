#include "startup.h"

#include <windows.h>

namespace editor {

QString systemErrorDescription(const std::error_code &error)
{
    // The C runtime's numbers (std::errc) keep the C runtime's texts.
    if (error.category() != std::system_category())
        return QString::fromLocal8Bit(error.message());
    // libstdc++ 12 asks FormatMessageA, which loses what the ANSI code page cannot hold, and
    // without FORMAT_MESSAGE_IGNORE_INSERTS, so that a text with placeholders needs arguments
    // it does not pass.
    // Language 0 takes the user's language, falling back to the system's and to English.
    wchar_t *text = nullptr;
    const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                   | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                           nullptr, static_cast<DWORD>(error.value()), 0,
                           reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    if (length == 0 || !text)
        return QString::fromLocal8Bit(error.message());
    QString description = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    // Windows ends its sentences with a full stop; the message puts its own " ." after them.
    if (description.endsWith(QLatin1Char('.')))
        description.chop(1);
    return description;
}

std::error_code outOfMemoryError()
{
    return {ERROR_NOT_ENOUGH_MEMORY, std::system_category()};
}

std::error_code unexplainedError()
{
    return {ERROR_INTERNAL_ERROR, std::system_category()};
}

} // namespace editor
