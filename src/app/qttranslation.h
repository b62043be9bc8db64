#pragma once

class QCoreApplication;

namespace app {

/**
 * Installs Qt's own German texts (context menus, the file dialog's messages), where the
 * system has them. The program's own texts are German anyway; returns whether Qt's were found.
 */
bool installGermanQtTexts(QCoreApplication &app);

} // namespace app
