/*
 * Checks the geometry, drawing, scaling and reading of pictures of 20 by 20 level grids. Data
 * slots supply rows that the test slots fetch by column name, so each test runs once per row and
 * shares no state with the others. The layout tests pin down the arithmetic that the drawing tests
 * then use to find the pixels to compare. Thumbnails are in turn compared with full pictures of
 * the same grid. The reading tests work on a file in a fresh temporary folder and expect either a
 * grid or nothing.
 */
#include "classiccolours.h"
#include "levelpicture.h"
#include "nativename.h"
#include "readlimits.h"
#include "gridtesting.h"
#include "obstacles.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace testsupport;
using picture::classicColour;

// Qt Test pairs the slots by name: the one ending in _data fills the table for the test it is
// named after, so the two must be renamed together.
class tst_LevelPicture : public QObject
{
    Q_OBJECT

private slots:
    void cellGeometry_data();
    void cellGeometry();
    void cellSizeFor_data();
    void cellSizeFor();
    void picture_data();
    void picture();
    void outlines();
    void thumbnail_data();
    void thumbnail();
    void thumbnailAveragesDown();
    void readLevel_data();
    void readLevel();
    void unreadable_data();
    void unreadable();
};

void tst_LevelPicture::cellGeometry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("first-cell-of-the-field") << 1 << 1 << 9 << QRect(0, 0, 9, 9);
    // Neighbouring cells overlap by one pixel, so a cell starts at (column - 1) * (cellSize - 1):
    // column 2 at size 9 starts at 8, column 20 at 19 * 8 = 152.
    QTest::newRow("neighbours-share-an-outline") << 1 << 2 << 9 << QRect(8, 0, 9, 9);
    QTest::newRow("last-cell-of-the-field") << 20 << 20 << 9 << QRect(152, 152, 9, 9);
    QTest::newRow("smallest-cells") << 2 << 3 << 5 << QRect(8, 4, 5, 5);
    QTest::newRow("large-cells") << 20 << 1 << 13 << QRect(0, 228, 13, 13);
}

void tst_LevelPicture::cellGeometry()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, cellSize);
    QFETCH(QRect, expected);
    QCOMPARE(picture::cellRect(row, column, cellSize), expected);
    // QRect::right() is the last pixel inside, hence the + 1: at size 9 it is 160, and the side is
    // 161.
    QCOMPARE(picture::fieldSide(cellSize), picture::cellRect(20, 20, cellSize).right() + 1);
}

void tst_LevelPicture::cellSizeFor_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("cellSize");
    QTest::newRow("field-exactly") << 161 << 9;
    // A side of 20 * (cellSize - 1) + 1 is needed: size 10 takes 181 pixels, so 180 still gives 9.
    QTest::newRow("one-pixel-short-of-a-larger-cell") << 180 << 9;
    QTest::newRow("larger-cell-exactly") << 181 << 10;
    QTest::newRow("smallest-exactly") << 81 << 5;
    QTest::newRow("too-small") << 80 << 4;
    QTest::newRow("thumbnail-128") << 128 << 7;
    QTest::newRow("thumbnail-256") << 256 << 13;
}

void tst_LevelPicture::cellSizeFor()
{
    QFETCH(int, side);
    QFETCH(int, cellSize);
    QCOMPARE(picture::cellSizeFor(side), cellSize);
    QVERIFY(picture::fieldSide(cellSize) <= side);
    // With the line before, this shows that the size is the largest that fits: for 128, size 7
    // takes 121 pixels and size 8 would take 141.
    QVERIFY(picture::fieldSide(cellSize + 1) > side);
}

void tst_LevelPicture::picture_data()
{
    QTest::addColumn<std::vector<int>>("walls");
    QTest::addColumn<int>("cellSize");
    QTest::newRow("empty-level-field-size") << std::vector<int> {} << 9;
    QTest::newRow("walls-smallest-cells") << std::vector<int> {4, 21, 77, 380, 400} << 5;
    QTest::newRow("walls-on-start-cells-stay-green") << std::vector<int> {1, 2, 3, 40} << 12;
    std::vector<int> all;
    for (int n = 1; n <= model::CellCount; ++n)
        all.push_back(n);
    QTest::newRow("full-level") << all << 7;
}

void tst_LevelPicture::picture()
{
    QFETCH(std::vector<int>, walls);
    QFETCH(int, cellSize);
    const model::LevelGrid grid = gridWith(walls);
    const QImage image = picture::levelPicture(grid, cellSize);
    QCOMPARE(image.size(), QSize(picture::fieldSide(cellSize), picture::fieldSide(cellSize)));
    for (model::CellNumber n = 1; n <= model::CellCount; ++n) {
        const int row = model::RowOf(n);
        const int column = model::ColumnOf(n);
        // Drops the one-pixel outline shared with the neighbours; at size 5 a fill of 3 by 3
        // pixels is left.
        const QRect inside = picture::cellRect(row, column, cellSize).adjusted(1, 1, -1, -1);
        // The start cell is tested before the wall, so a wall set on a start cell must not change
        // its colour.
        const int entry = model::isStartCell(n) ? picture::StartColour
                : grid.isWall(n)                ? picture::WallColour
                                                : picture::EmptyColour;
        for (const QPoint at : {inside.topLeft(), inside.center(), inside.bottomRight()})
            QCOMPARE(QColor(image.pixel(at)), classicColour(entry));
    }
}

void tst_LevelPicture::outlines()
{
    const QImage image = picture::levelPicture(model::LevelGrid(), picture::FieldCellSize);
    // The one index runs along both axes, which relies on the picture being square. Pixel 8 is the
    // line between the first two cells when cells are 9 wide.
    for (int i = 0; i < image.width(); ++i) {
        for (const QPoint at : {QPoint(i, 0), QPoint(0, i), QPoint(i, 8), QPoint(8, i),
                                QPoint(i, image.height() - 1), QPoint(image.width() - 1, i)})
            QCOMPARE(image.pixel(at), qRgb(0, 0, 0));
    }
}

void tst_LevelPicture::thumbnail_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("side");
    QTest::newRow("smallest-cells-exactly") << 81 << 81;
    QTest::newRow("96") << 96 << 81;
    QTest::newRow("256") << 256 << 241;
    // Below 81 pixels the smallest cells no longer fit, so the picture gets exactly the size asked
    // for instead of the next smaller field.
    QTest::newRow("too-small-for-the-cells") << 80 << 80;
    QTest::newRow("32") << 32 << 32;
    QTest::newRow("one-pixel") << 1 << 1;
    // Sizes are capped at 4096, which gives cells of 205 and a side of 20 * 204 + 1 = 4081.
    QTest::newRow("beyond-the-largest") << 100000 << picture::fieldSide(picture::cellSizeFor(4096));
}

void tst_LevelPicture::thumbnail()
{
    QFETCH(int, size);
    QFETCH(int, side);
    const model::LevelGrid grid = gridWith({4, 21, 77, 380, 400});
    const QImage image = picture::thumbnailPicture(grid, size);
    QCOMPARE(image.size(), QSize(side, side));
    const int cellSize = picture::cellSizeFor(size);
    // Scaled-down sizes have no field picture to equal. Beyond the cap, cellSizeFor(100000) would
    // be 5000 and the comparison would draw 99981 pixels a side.
    if (cellSize >= picture::SmallestCellSize && size <= 4096)
        QCOMPARE(image, picture::levelPicture(grid, cellSize));
}

void tst_LevelPicture::thumbnailAveragesDown()
{
    // 27 pixels for the 81 of the smallest field: each the mean of a block of 3 × 3.
    const model::LevelGrid grid = gridWith({4, 21, 77, 380, 400});
    const QImage small = picture::thumbnailPicture(grid, 27);
    const QImage field = picture::levelPicture(grid, picture::SmallestCellSize);
    QCOMPARE(small.size(), QSize(27, 27));
    for (int y = 0; y < 27; ++y) {
        for (int x = 0; x < 27; ++x) {
            int sums[3] = {};
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const QRgb pixel = field.pixel(3 * x + dx, 3 * y + dy);
                    sums[0] += qRed(pixel);
                    sums[1] += qGreen(pixel);
                    sums[2] += qBlue(pixel);
                }
            }
            // Adding 4 before dividing by 9 rounds to the nearest value: a sum of 13 gives 1, a
            // sum of 14 gives 2. Nine samples can never tie.
            const QRgb expected = qRgb((sums[0] + 4) / 9, (sums[1] + 4) / 9, (sums[2] + 4) / 9);
            QCOMPARE(small.pixel(x, y), expected);
        }
    }
}

void tst_LevelPicture::readLevel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<int>>("walls");
    QTest::newRow("no-walls") << QByteArray("\r\n") << std::vector<int> {};
    QTest::newRow("walls") << QByteArray("4\r21\r400\r\r\n") << std::vector<int> {4, 21, 400};
    // The padding and the four bytes after it come to one byte less than the bound, the longest
    // file still read; the spaces before the number must not disturb it.
    QTest::newRow("just-short-of-the-bound") << QByteArray(int(files::MaxPictureFileSize) - 5, ' ')
                    + "77\r\n" << std::vector<int> {77};
}

void tst_LevelPicture::readLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<int>, walls);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath("X.KVR");
    QVERIFY(writeFile(name, bytes));
    const std::optional<model::LevelGrid> grid = picture::readLevelForPicture(name);
    QVERIFY(grid);
    // wallsOf lists cells in ascending order, so the expected walls in the rows must be ascending
    // too.
    QCOMPARE(wallsOf(*grid), walls);
}

void tst_LevelPicture::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
#ifdef Q_OS_UNIX
    // Only Unix has this row, because makeObstacle aborts the run for a pipe elsewhere.
    QTest::newRow("pipe") << "pipe";
#endif
    // Exactly MaxPictureFileSize bytes are already refused, one more than the longest file in
    // readLevel_data.
    QTest::newRow("as-long-as-the-bound") << "bound";
    QTest::newRow("huge-sparse-file") << "huge";
}

void tst_LevelPicture::unreadable()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath("X.KVR");
    // "missing" matches no branch, so nothing is created under the name.
    if (kind == "folder")
        QVERIFY(QDir().mkdir(name));
    else if (kind == "pipe")
        QVERIFY(testsupport::makeObstacle("fifo", name));
    else if (kind == "bound")
        QVERIFY(writeFile(name, QByteArray(int(files::MaxPictureFileSize), ' ')));
    else if (kind == "huge") {
        // The file begins like a proper level and is then extended to 1 GiB, so a good beginning
        // must not be enough for it to be accepted.
        QVERIFY(writeFile(name, "4\r"));
        QVERIFY(QFile::resize(name, qint64(1) << 30));
    }

    // Opening a pipe that has no writer can block for good, so the read gets a limit of five
    // seconds. The object is named so that it lives until the read is over, and comes after the
    // set-up so that only the read is timed.
    const Watchdog watchdog("reading " + kind.toStdString(), std::chrono::seconds(5));
    QVERIFY(!picture::readLevelForPicture(name));
}

// No application object is created, so the code under test must manage without one: QImage does,
// QPixmap would not.
QTEST_APPLESS_MAIN(tst_LevelPicture)
#include "tst_levelpicture.moc"
