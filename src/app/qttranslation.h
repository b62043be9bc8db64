#pragma once

class QCoreApplication;

namespace app {

/**
 * The folder of the copy of Qt's German texts (qtbase_de.qm) built into the program, where the
 * build machine had them.
 */
inline constexpr char BuiltInQtTexts[] = ":/i18n";

/**
 * Installs Qt's own German texts (key names in menus, context menus, the file dialog's
 * messages): the system's where it has them, on Windows and otherwise the copy built into the
 * program. The program's own texts are German anyway; returns whether Qt's were found.
 */
bool installGermanQtTexts(QCoreApplication &app);

} // namespace app
