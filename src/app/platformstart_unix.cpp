#include "platformstart.h"

#include "nameinfo.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace app {

namespace {

/**
 * A session bus address that fails at once, whoever asks: a socket below a device, which can never
 * exist. libdbus tries it, fails with ENOTDIR and starts nothing.
 */
constexpr char NoSessionBus[] = "unix:path=/dev/null/bus";

/** Whether libdbus finds the user's bus in the runtime folder, as it checks it itself. */
bool runtimeBusExists()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return false;
    return files::isOwnSocket(files::NativeName::fromSystem((folder + "/bus").constData()));
}

/**
 * The accessibility bus's address that its launcher notes on the X server's root window
 * (property AT_SPI_BUS), or nothing.
 */
QByteArray accessibilityBusOnScreen()
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
            xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return {};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    if (!screen)
        return {};
    const char name[] = "AT_SPI_BUS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection.get(),
                                  xcb_intern_atom(connection.get(), 1, sizeof name - 1, name),
                                  nullptr),
            std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    // An address is a line of text; 4 KiB is far more than any.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(connection.get(),
                                   xcb_get_property(connection.get(), 0, screen->root, atom->atom,
                                                    XCB_ATOM_STRING, 0, 1024),
                                   nullptr),
            std::free);
    if (!property || property->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}

} // namespace

void prepareWindowSystem()
{
    // Windows open at fixed places, which a native Wayland session ignores: where an X server
    // is at hand (XWayland included) and nobody chose a platform, use it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void prepareSessionBus()
{
    // libdbus takes the address set, else the socket in the runtime folder; without either it
    // runs "dbus-launch --autolaunch" for the X display, whose bus daemon outlives the program and
    // notes its address in ~/.dbus. Qt asks for the session bus at every start (for the
    // accessibility bus, the desktop's menu bar), so here it gets an address that fails at once.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || runtimeBusExists())
        return;
    // Qt looks for the accessibility bus on the root window only once it has a session bus; the
    // address given directly it takes before asking for one.
    if (qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")
        && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QByteArray address = accessibilityBusOnScreen();
        if (!address.isEmpty())
            qputenv("AT_SPI_BUS_ADDRESS", address);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoSessionBus);
}

void introduceToDesktop()
{
    // Ties the windows to the desktop entry the program is installed with, whose name and icon
    // the task bar shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.zizoravir"));
}

} // namespace app
