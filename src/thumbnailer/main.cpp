// zizoravir-thumbnailer -s SIZE INPUT OUTPUT: writes a PNG picture of the level file INPUT to
// OUTPUT, at most SIZE pixels wide and high, as file managers ask a thumbnailer to.

#include "output.h"
#include "levelpicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

/** Larger thumbnails than this are never asked for; it keeps a huge SIZE from using memory. */
constexpr int LargestSide = 4096;

int fail(const QString &message)
{
    std::fprintf(stderr, "zizoravir-thumbnailer: %s\n", qPrintable(message));
    return 1;
}

QImage thumbnail(const model::LevelGrid &grid, int size)
{
    const int side = std::min(size, LargestSide);
    const int cellSize = picture::cellSizeFor(side);
    if (cellSize >= picture::SmallestCellSize)
        return picture::levelPicture(grid, cellSize);
    // Too small for the cells to keep their outlines: the smallest picture, scaled down.
    return picture::levelPicture(grid, picture::SmallestCellSize)
            .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
#ifdef Q_OS_WIN
    const thumbnailer::FileName input = QFile::decodeName(argv[3]);
    const thumbnailer::FileName output = QFile::decodeName(argv[4]);
    const QString shownInput = input;
    const QString shownOutput = output;
#else
    // The names are the bytes given, whatever they are: a name that is no UTF-8 (one copied
    // from an old Windows folder, say) still names that file and no other. Only the messages
    // show them as text, as well as they can.
    const thumbnailer::FileName input {QByteArray(argv[3])};
    const thumbnailer::FileName output {QByteArray(argv[4])};
    const QString shownInput = QString::fromLocal8Bit(input.bytes);
    const QString shownOutput = QString::fromLocal8Bit(output.bytes);
#endif

    const std::optional<model::LevelGrid> grid = picture::readLevelForPicture(input);
    if (!grid)
        return fail(QStringLiteral("%1 ist keine lesbare Level-Datei.").arg(shownInput));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail(*grid, size).save(&buffer, "PNG"))
        return fail(QStringLiteral("Das Bild ließ sich nicht erzeugen."));
    if (!thumbnailer::writeOutput(output, std::string_view(png.constData(), png.size())))
        return fail(QStringLiteral("%1 ließ sich nicht schreiben.").arg(shownOutput));
    return 0;
}
