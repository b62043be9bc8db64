/*
 * Describes errors through the C++ library and builds the fallback errors from portable std::errc
 * values.
 */
#include "startup.h"

namespace editor {

QString systemErrorDescription(const std::error_code &error)
{
    // The message is bytes in the locale's encoding, not necessarily UTF-8.
    return QString::fromLocal8Bit(error.message());
}

std::error_code outOfMemoryError()
{
    return std::make_error_code(std::errc::not_enough_memory);
}

std::error_code unexplainedError()
{
    return std::make_error_code(std::errc::state_not_recoverable);
}

} // namespace editor
