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
 * Runs the start-up steps. If one throws, shows the start-up error with its number and the
 * system's description of it and returns false: the program then ends.
 */
bool runStartup(ui::Prompter &prompter, const std::function<void()> &steps);

} // namespace editor
