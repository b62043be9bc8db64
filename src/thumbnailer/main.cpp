// zizoravir-thumbnailer -s SIZE INPUT OUTPUT: writes a PNG picture of the level file INPUT to
// OUTPUT, at most SIZE pixels wide and high, as file managers ask a thumbnailer to.

#include "levelpicture.h"
#include "nativename.h"
#include "outputfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "zizoravir-thumbnailer: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString usage = QStringLiteral("Aufruf: zizoravir-thumbnailer -s GRÖSSE EINGABE AUSGABE");
    if (argc != 5 || std::string_view(argv[1]) != "-s")
        return fail(usage);
    bool isNumber = false;
    const int size = QByteArray(argv[2]).toInt(&isNumber);
    if (!isNumber || size < 1)
        return fail(QStringLiteral("GRÖSSE muss eine Zahl ab 1 sein. ") + usage);
    // The names are the ones given, whatever their bytes: a name that is no UTF-8 (one copied
    // from an old Windows folder, say) still names that file and no other. Only the messages
    // show them as text, as well as they can.
    const files::NativeName input = files::NativeName::fromSystem(argv[3]);
    const files::NativeName output = files::NativeName::fromSystem(argv[4]);

    const std::optional<model::LevelGrid> grid = picture::readLevelForPicture(input);
    if (!grid)
        return fail(QStringLiteral("%1 ist keine lesbare Level-Datei.").arg(input.toString()));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture::thumbnailPicture(*grid, size).save(&buffer, "PNG"))
        return fail(QStringLiteral("Das Bild ließ sich nicht erzeugen."));
    if (!files::writeOutputFile(output, std::string_view(png.constData(), png.size())))
        return fail(QStringLiteral("%1 ließ sich nicht schreiben.").arg(output.toString()));
    return 0;
}
