#pragma once

#include <QStringView>

namespace files {

/**
 * Whether Windows takes the last part of `path` for a device, not a file: CON, PRN, AUX, NUL,
 * COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$, in any case, with any extension and with
 * trailing dots or spaces ("nul.kvr", "Com1 .txt"), in any folder. Opening such a name reaches
 * the device wherever it stands, so the Windows files layer refuses it by name.
 */
bool isWindowsDeviceName(QStringView path);

} // namespace files
