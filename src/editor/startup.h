#pragma once

#include <QString>

#include <functional>
#include <system_error>

namespace ui {
class Prompter;
}

namespace editor {

/** "Error: 2 !  No such file or directory ." */
QString startupErrorText(const std::error_code &error);

/**
 * The system's description of the error, in the system's language where it has one. On Windows
 * Windows' own error numbers (std::system_category) are described by Windows.
 */
QString systemErrorDescription(const std::error_code &error);

/** The error start-up reports when memory ran out, in the system's numbering. */
std::error_code outOfMemoryError();

/** The error start-up reports when a step failed without saying how. */
std::error_code unexplainedError();

/**
 * Runs the start-up steps. If one throws, shows the start-up error with its number and the
 * system's description of it and returns false: the program then ends.
 */
bool runStartup(ui::Prompter &prompter, const std::function<void()> &steps);

} // namespace editor
