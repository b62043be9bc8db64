/*
 * Converts between Qt's text and a Unix name's bytes.
 */
#include "nativename.h"

#include <QFile>

#include <string>

namespace files {

NativeName::NativeName(const QString &name)
    : mPath(QFile::encodeName(name).toStdString())
{ }

NativeName NativeName::fromSystem(const char *name)
{
    return NativeName(std::filesystem::path(std::string(name)));
}

QString NativeName::toString() const
{
    // Bytes that do not decode are lost here, so the text may not convert back.
    return QString::fromLocal8Bit(QByteArray::fromStdString(mPath.native()));
}

} // namespace files
