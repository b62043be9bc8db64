// Draws the program's icon into the files that get installed and compiled in:
// cmake --build build --target icons
#include "icondesign.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Hands `written` back unchanged, so that the save functions can report and return in one step.
bool report(bool written, const QString &path)
{
    if (written)
        QTextStream(stdout) << "wrote " << path << '\n';
    else
        QTextStream(stderr) << "cannot write " << path << '\n';
    return written;
}

// QSaveFile writes to a temporary file and puts it in place only on commit(). The && chain reaches
// commit() only when all before it succeeded, so a failed run leaves an existing icon as it was.
bool saveImage(const QImage &image, const QString &path, const char *format)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && image.save(&file, format)
            && file.flush() && file.commit();
    return report(written, path);
}

bool saveBytes(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    // write() returns -1 on failure, so comparing with the size catches errors and short writes
    // alike.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
            && file.flush() && file.commit();
    return report(written, path);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the application object, which loads the platform plugin; no display is needed
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: drawicon FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    const QImage icon = icondesign::drawIcon();
    bool ok = true;
    for (const int size : icondesign::installedSizes()) {
        const QString name = QStringLiteral("zizoravir-%1.png").arg(size);
        // The call stands left of `&& ok` so that it runs even after an earlier failure and each
        // file is attempted.
        ok = saveImage(icondesign::scaleIcon(icon, size), folder.filePath(name), "PNG") && ok;
    }
    ok = saveBytes(icondesign::iconSvg(), folder.filePath(QStringLiteral("zizoravir.svg"))) && ok;
    // The Windows version resource takes the icon from here.
    ok = saveImage(icon.convertToFormat(QImage::Format_ARGB32),
                   folder.filePath(QStringLiteral("zizoravir.ico")), "ICO")
            && ok;
    return ok ? 0 : 1;
}
