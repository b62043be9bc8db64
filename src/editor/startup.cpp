/*
 * Turns exceptions from the start-up steps into one error code, shown through the prompter, and a
 * false result.
 */
#include "startup.h"

#include "prompter.h"

#include <new>

namespace editor {

QString startupErrorText(const std::error_code &error)
{
    // The description goes in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("Error: %1 !  %2 .")
            .arg(error.value())
            .arg(systemErrorDescription(error));
}

bool runStartup(ui::Prompter &prompter, const std::function<void()> &steps)
{
    std::error_code error;
    // The specific types derive from std::exception, so their handlers must precede the general
    // one.
    try {
        steps();
        return true;
    } catch (const std::system_error &failure) {
        error = failure.code();
    } catch (const std::bad_alloc &) {
        error = outOfMemoryError();
    } catch (const std::exception &) {
        // Nothing more precise is known; the description still comes from the system.
        error = unexplainedError();
    }
    prompter.inform(QStringLiteral("Error"), startupErrorText(error));
    return false;
}

} // namespace editor
