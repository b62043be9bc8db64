/*
 * Holds names as UTF-16, so text passes through unchanged and only fromSystem has to decode.
 */
#include "nativename.h"

#include <QFile>

namespace files {

NativeName::NativeName(const QString &name)
    : mPath(name.toStdWString())
{ }

NativeName NativeName::fromSystem(const char *name)
{
    return NativeName(QFile::decodeName(name));
}

QString NativeName::toString() const
{
    return QString::fromStdWString(mPath.native());
}

} // namespace files
