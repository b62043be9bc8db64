#pragma once

#include <QTest>
#include <QWidget>

namespace testsupport {

/** Shows `window` and waits until it is the active window; false if it never is. */
[[nodiscard]] inline bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace testsupport
