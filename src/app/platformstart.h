#pragma once

namespace app {

/** The start-up steps one platform needs before the application object exists. */
void prepareWindowSystem();

/** The start-up steps one platform needs once the application object exists. */
void introduceToDesktop();

} // namespace app
