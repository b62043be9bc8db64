#pragma once

#include <QStringView>

namespace files {

/**
 * Whether Windows takes the last part of `path` for a device, not a file: CON, PRN, AUX, NUL,
 * COM1 to COM9, LPT1 to LPT9, COM¹ to COM³, LPT¹ to LPT³, CONIN$ and CONOUT$, in any case, with any
 * extension and with trailing dots or spaces ("nul.kvr", "Com1 .txt"), in any folder. Opening such
 * a name reaches the device wherever it stands, so the Windows files layer refuses it by name.
 */
bool isWindowsDeviceName(QStringView path);

/**
 * Whether the last part of `path` names a stream of a file on Windows (`A.KVR:x`,
 * `A.txt:x.KVR`): part of another file, never a plain one of its own, so the Windows files layer
 * refuses it. A drive's letter before a name ("C:A.KVR") is none.
 */
bool namesFileStream(QStringView path);

} // namespace files
