#include "platformstart.h"

namespace app {

// Windows has one window system, and Qt is linked with its plugin alone: nothing to choose.
// (Wine sets DISPLAY too, so a choice made from it would name a plugin that is not there.)
void prepareWindowSystem() { }

// Qt is built without D-Bus here.
void prepareSessionBus() { }

// The task bar knows the program by its file and the icon inside it.
void introduceToDesktop() { }

} // namespace app
