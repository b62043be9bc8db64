/*
 * Compares the icon files committed in ICON_FOLDER with what the drawing code in icondesign
 * produces now, so that a changed drawing fails here until the files are made anew. Two tests
 * instead judge the 32-pixel PNG by itself, pixel by pixel, for its colours and its motif. The
 * scaler is tried on a tiny image with known indices, and the compiled-in resource is compared
 * with the drawing as well. Images pass through argb() before they are compared or searched for
 * colours.
 */
#include "classiccolours.h"
#include "icondesign.h"

#include <QFile>
#include <QIcon>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using icondesign::drawIcon;
using icondesign::IconSize;
using icondesign::scaleIcon;

namespace {

QString committedFile(const QString &name)
{
    return QStringLiteral(ICON_FOLDER "/") + name;
}

// QImage's equality also compares the pixel format, so both sides are brought to one format first;
// then only size and colours count, not how a file stores them.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QSet<QRgb> classicPalette()
{
    QSet<QRgb> palette;
    // rgba() keeps the alpha, so a translucent pixel does not match the same colour when opaque.
    for (int entry = 0; entry < 16; ++entry)
        palette.insert(picture::classicColour(entry).rgba());
    return palette;
}

/** Number of 4-connected areas of pixels in the colour. */
int areasOf(const QImage &image, QRgb colour)
{
    QList<bool> seen(image.width() * image.height(), false);
    // A std::function, because the lambda has to call itself by name. The recursion can go as deep
    // as the area has pixels, up to about 1024 calls for a 32 by 32 icon.
    const std::function<void(int, int)> fill = [&](int x, int y) {
        // This has to come before the lookups below, which need coordinates inside the image.
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return;
        if (seen[y * image.width() + x] || image.pixel(x, y) != colour)
            return;
        // Marked before going on to the neighbours; otherwise two adjacent pixels would call each
        // other without end.
        seen[y * image.width() + x] = true;
        fill(x + 1, y);
        fill(x - 1, y);
        fill(x, y + 1);
        fill(x, y - 1);
    };
    int areas = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An unmarked pixel of the colour belongs to an area not met before, and fill() then
            // marks all of it. Pixels that touch only at a corner count as two areas.
            if (!seen[y * image.width() + x] && image.pixel(x, y) == colour) {
                ++areas;
                fill(x, y);
            }
        }
    }
    return areas;
}

const QString Regenerate = QStringLiteral("stale: cmake --build build --target icons");

} // namespace

class tst_Icon : public QObject
{
    Q_OBJECT

private slots:
    void committedPngsAreTheDrawing_data();
    void committedPngsAreTheDrawing();
    void iconUsesOnlyTheClassicPalette();
    void iconShowsFrameFieldLineAndDots();
    void scalingRepeatsPixels();
    void scalableIconIsTheSameDesign();
    void windowsIconIsTheDrawing();
    void resourceHoldsTheIcon();
};

void tst_Icon::committedPngsAreTheDrawing_data()
{
    QTest::addColumn<int>("size");
    // One row for each installed size, so a size added there also needs its committed PNG.
    for (const int size : icondesign::installedSizes())
        QTest::addRow("%d", size) << size;
}

void tst_Icon::committedPngsAreTheDrawing()
{
    QFETCH(int, size);
    const QImage committed(committedFile(QStringLiteral("zizoravir-%1.png").arg(size)));
    QVERIFY2(!committed.isNull(), "the PNG is missing or unreadable");
    QCOMPARE(committed.size(), QSize(size, size));
    QVERIFY2(argb(committed) == argb(scaleIcon(drawIcon(), size)), qPrintable(Regenerate));
}

void tst_Icon::iconUsesOnlyTheClassicPalette()
{
    const QImage icon = argb(QImage(committedFile(QStringLiteral("zizoravir-32.png"))));
    // An unreadable file gives a null image of size 0 by 0. Without this check the loops below
    // would not run and the test would pass.
    QCOMPARE(icon.size(), QSize(IconSize, IconSize));
    const QSet<QRgb> palette = classicPalette();
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (!palette.contains(icon.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, no classic colour")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor::fromRgba(icon.pixel(x, y)).name())));
        }
    }
}

void tst_Icon::iconShowsFrameFieldLineAndDots()
{
    const QImage icon = argb(QImage(committedFile(QStringLiteral("zizoravir-32.png"))));
    QCOMPARE(icon.size(), QSize(IconSize, IconSize));
    const QRgb black = qRgb(0, 0, 0);
    const QRgb cyan = qRgb(0, 255, 255);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb green = qRgb(0, 128, 0);
    const QRgb red = qRgb(255, 0, 0);

    // A black outline, a cyan frame three pixels wide, and inside it only the field's colours.
    QRect lineBounds;
    int whitePixels = 0;
    int linePixels = 0;
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            // Distance to the nearest edge: for pixel (5, 2) it is min(5, 2, 26, 29) = 2, which
            // lies in the cyan frame.
            const int fromEdge = std::min({x, y, IconSize - 1 - x, IconSize - 1 - y});
            const QRgb pixel = icon.pixel(x, y);
            if (fromEdge == 0) {
                QCOMPARE(pixel, black);
            } else if (fromEdge <= 3) {
                QCOMPARE(pixel, cyan);
            } else {
                QVERIFY(pixel == white || pixel == green || pixel == red);
                whitePixels += pixel == white;
                if (pixel == green) {
                    ++linePixels;
                    // Uniting with the null rectangle yields the first pixel's own square; later
                    // pixels stretch it to the line's bounding box.
                    lineBounds |= QRect(x, y, 1, 1);
                }
            }
        }
    }
    // Four pixels of outline and frame on each side leave 32 - 8 = 24, so more than 288 of the 576
    // field pixels must be white.
    QVERIFY2(whitePixels > 24 * 24 / 2, "the field is not mostly white");

    QCOMPARE(areasOf(icon, green), 1);
    // Bent: wider and taller than its strokes, and not one filled rectangle.
    QVERIFY(lineBounds.width() > 4 && lineBounds.height() > 4);
    QVERIFY(linePixels < lineBounds.width() * lineBounds.height() / 2);

    // Dots that touched along an edge would merge and lower this number.
    QCOMPARE(areasOf(icon, red), 5);
}

void tst_Icon::scalingRepeatsPixels()
{
    QImage small(2, 2, QImage::Format_Indexed8);
    // The table has to be set before the pixels, since setPixel() accepts only indices that are in
    // it. Four different indices make any mixed-up pixel show.
    small.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    small.setPixel(0, 0, 0);
    small.setPixel(1, 0, 1);
    small.setPixel(0, 1, 2);
    small.setPixel(1, 1, 3);

    const QImage doubled = scaleIcon(small, 4);
    QCOMPARE(doubled.size(), QSize(4, 4));
    // Listed row by row: entry 6 is x = 2, y = 1 and comes from the source pixel (1, 0), index 1.
    const QList<int> doubledRows = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};
    for (int i = 0; i < doubledRows.size(); ++i)
        QCOMPARE(doubled.pixelIndex(i % 4, i / 4), doubledRows.at(i));

    // One and a half times: the first pixel of each row and column twice, the second once.
    const QImage wider = scaleIcon(small, 3);
    const QList<int> widerRows = {0, 0, 1, 0, 0, 1, 2, 2, 3};
    for (int i = 0; i < widerRows.size(); ++i)
        QCOMPARE(wider.pixelIndex(i % 3, i / 3), widerRows.at(i));
    QCOMPARE(wider.colorTable(), small.colorTable());
}

void tst_Icon::scalableIconIsTheSameDesign()
{
    QFile file(committedFile(QStringLiteral("zizoravir.svg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray committed = file.readAll();
    QVERIFY2(committed == icondesign::iconSvg(), qPrintable(Regenerate));

    // The colours of the drawing, in shapes of the same number.
    QXmlStreamReader svg(committed);
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), u"svg");
    QCOMPARE(svg.attributes().value(QStringLiteral("viewBox")), u"0 0 32 32");
    QMap<QString, int> shapes;
    QSet<QString> fills;
    // Visits only the direct children of the root: skipCurrentElement() moves past each one,
    // nested content included. A shape without a fill would add an empty string and fail the
    // comparison below.
    while (svg.readNextStartElement()) {
        ++shapes[svg.name().toString()];
        fills.insert(svg.attributes().value(QStringLiteral("fill")).toString());
        svg.skipCurrentElement();
    }
    // The loop also ends at a parse error, which only this check tells from the end of the root
    // element.
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QCOMPARE(shapes.value(QStringLiteral("circle")), 5);
    QCOMPARE(fills,
             QSet<QString>({QStringLiteral("#000000"), QStringLiteral("#00ffff"),
                            QStringLiteral("#ffffff"), QStringLiteral("#008000"),
                            QStringLiteral("#ff0000")}));
}

void tst_Icon::windowsIconIsTheDrawing()
{
    const QImage committed(committedFile(QStringLiteral("zizoravir.ico")));
    QVERIFY2(!committed.isNull(), "the ICO is missing or unreadable");
    QVERIFY2(argb(committed) == argb(drawIcon()), qPrintable(Regenerate));
}

void tst_Icon::resourceHoldsTheIcon()
{
    const QString resource = QStringLiteral(":/icons/zizoravir.png");
    QVERIFY2(QFile::exists(resource), "the icon is not compiled in");
    QVERIFY(argb(QImage(resource)) == argb(drawIcon()));

    const QIcon icon(resource);
    QVERIFY(!icon.isNull());
    // An icon made from a file name is not null even when it can give no picture, so its pixmap is
    // compared too.
    QVERIFY(argb(icon.pixmap(IconSize, IconSize).toImage()) == argb(drawIcon()));
}

// A QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(tst_Icon)
#include "tst_icon.moc"
