#pragma once

namespace app {

/** The start-up steps one platform needs before the application object exists. */
void prepareWindowSystem();

/**
 * Keeps the program from starting a session bus where none runs: the start-up steps before the
 * application object exists that leave Qt's parts that use the session bus (accessibility, the
 * desktop's menus) the bus the desktop gives, and none where it gives none. The accessibility bus
 * is still found wherever a screen reader's desktop announces it.
 */
void prepareSessionBus();

/** The start-up steps one platform needs once the application object exists. */
void introduceToDesktop();

} // namespace app
