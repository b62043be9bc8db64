#include "platformstart.h"

#include <QGuiApplication>

namespace app {

void prepareWindowSystem()
{
    // Windows open at fixed places, which a native Wayland session ignores: where an X server
    // is at hand (XWayland included) and nobody chose a platform, use it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void introduceToDesktop()
{
    // Ties the windows to the desktop entry the program is installed with, whose name and icon
    // the task bar shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.zizoravir"));
}

} // namespace app
