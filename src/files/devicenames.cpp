#include "devicenames.h"

#include <QString>

#include <algorithm>
#include <array>

namespace files {

bool isWindowsDeviceName(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QStringView name = path.mid(slash + 1);
    // A drive-relative name ("C:NUL") is the same device; so is one with a stream ("NUL:x").
    if (slash < 0 && name.size() > 2 && name[1] == u':')
        name = name.mid(2);
    name = name.left(name.indexOf(u':'));
    // Windows drops the extension and trailing spaces and dots from the base name.
    name = name.left(name.indexOf(u'.'));
    while (!name.isEmpty() && name.back() == u' ')
        name.chop(1);

    static constexpr std::array<QStringView, 6> plain = {u"CON", u"PRN",    u"AUX",
                                                         u"NUL", u"CONIN$", u"CONOUT$"};
    for (QStringView device : plain) {
        if (name.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    // COM1 to COM9 and LPT1 to LPT9 (COM0 and LPT0 are no devices), and with the superscript
    // digits of Windows-1252, COM¹ to COM³ and LPT¹ to LPT³.
    if (name.size() != 4
        || (name.left(3).compare(u"COM", Qt::CaseInsensitive) != 0
            && name.left(3).compare(u"LPT", Qt::CaseInsensitive) != 0))
        return false;
    const QChar digit = name[3];
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2'
            || digit == u'\u00B3';
}

bool namesFileStream(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QStringView name = path.mid(slash + 1);
    // "C:A.KVR" is a name relative to the current folder of drive C.
    if (slash < 0 && name.size() >= 2 && name[1] == u':')
        name = name.mid(2);
    return name.contains(u':');
}

} // namespace files
