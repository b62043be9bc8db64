// Qt's decoder, which has Windows-1252 where Qt is built with ICU, as on Linux.
#include "systemcodec.h"

#include <QStringDecoder>

std::optional<QString> systemWindows1252(const QByteArray &bytes)
{
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        return std::nullopt;
    return QString(system.decode(bytes));
}
