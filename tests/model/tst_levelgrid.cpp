/*
 * Checks the cell numbering of a 20 by 20 grid, 1 to 400 row by row, and the operations that
 * change many walls at once. The rule behind most rows is that cells 1 to 3 are start cells:
 * filling, emptying and inverting leave them as they are, and ClearAll() alone resets them. Grids
 * are built from lists of walls and compared as ascending lists.
 */
#include "levelgrid.h"

#include "gridtesting.h"

#include <QTest>

using namespace model;
using testsupport::gridWith;
using testsupport::wallsOf;

// Makes std::vector<int> known to Qt's meta-type system, through which test tables store and fetch
// their columns.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Both ends are included, so range(4, 400) has 397 cells; the list is empty when `first` is above
// `last`.
std::vector<int> range(int first, int last)
{
    std::vector<int> cells;
    for (int n = first; n <= last; ++n)
        cells.push_back(n);
    return cells;
}

} // namespace

class tst_LevelGrid : public QObject
{
    Q_OBJECT

private slots:
    void rowAndColumn_data();
    void rowAndColumn();
    void numberingRoundTrips();
    void startCells();
    void freshGridIsEmpty();
    void bulkOperations_data();
    void bulkOperations();
    void invertTwiceRestores();
    void clearAllEmptiesStartCells();
};

void tst_LevelGrid::rowAndColumn_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("first cell") << 1 << 1 << 1;
    QTest::newRow("third start cell") << 3 << 1 << 3;
    QTest::newRow("end of top row") << 20 << 1 << 20;
    QTest::newRow("start of second row") << 21 << 2 << 1;
    QTest::newRow("end of second row") << 40 << 2 << 20;
    // Counted from zero the cell is 214 = 10 * 20 + 14, which gives row 11 and column 15.
    QTest::newRow("middle") << 215 << 11 << 15;
    QTest::newRow("start of last row") << 381 << 20 << 1;
    QTest::newRow("last cell") << 400 << 20 << 20;
}

void tst_LevelGrid::rowAndColumn()
{
    QFETCH(int, cell);
    QFETCH(int, row);
    QFETCH(int, column);
    QCOMPARE(RowOf(cell), row);
    QCOMPARE(ColumnOf(cell), column);
    QCOMPARE(cellAt(row, column), cell);
}

// Since each number comes back from its row and column, no two cells can share a place.
void tst_LevelGrid::numberingRoundTrips()
{
    for (CellNumber n = 1; n <= CellCount; ++n) {
        QVERIFY(RowOf(n) >= 1 && RowOf(n) <= GridSize);
        QVERIFY(ColumnOf(n) >= 1 && ColumnOf(n) <= GridSize);
        QCOMPARE(cellAt(RowOf(n), ColumnOf(n)), n);
    }
}

void tst_LevelGrid::startCells()
{
    QCOMPARE(std::vector<int>(StartCells.begin(), StartCells.end()), (std::vector<int> {1, 2, 3}));
    for (CellNumber n = 1; n <= CellCount; ++n)
        QCOMPARE(isStartCell(n), n <= 3);
    QVERIFY(!isCellNumber(0));
    QVERIFY(isCellNumber(1));
    QVERIFY(isCellNumber(400));
    QVERIFY(!isCellNumber(401));
}

void tst_LevelGrid::freshGridIsEmpty()
{
    const LevelGrid grid;
    QCOMPARE(grid.wallCount(), 0);
    QVERIFY(wallsOf(grid).empty());
}

void tst_LevelGrid::bulkOperations_data()
{
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::vector<int>>("after");

    std::vector<int> fromCell2 = range(4, 400);
    // Inserted at the front to keep the list ascending, because the comparison depends on order.
    fromCell2.insert(fromCell2.begin(), 2);
    // Inverting {2, 4} removes 4, sets 5 to 400 and leaves 2 as it was.
    std::vector<int> invertedWith4 = range(5, 400);
    invertedWith4.insert(invertedWith4.begin(), 2);

    QTest::newRow("fill fresh grid: 397 walls, start cells stay empty")
            << std::vector<int> {} << "fill" << range(4, 400);
    QTest::newRow("empty full grid") << range(4, 400) << "empty" << std::vector<int> {};
    QTest::newRow("invert fresh grid") << std::vector<int> {} << "invert" << range(4, 400);
    QTest::newRow("invert mixed grid") << std::vector<int> {4, 400} << "invert" << range(5, 399);
    QTest::newRow("fill keeps loaded start wall") << std::vector<int> {2} << "fill" << fromCell2;
    QTest::newRow("empty keeps loaded start wall")
            << std::vector<int> {2, 4, 100} << "empty" << std::vector<int> {2};
    QTest::newRow("invert keeps loaded start wall")
            << std::vector<int> {2, 4} << "invert" << invertedWith4;
    QTest::newRow("invert leaves empty start cells empty")
            << range(4, 400) << "invert" << std::vector<int> {};
}

void tst_LevelGrid::bulkOperations()
{
    QFETCH(std::vector<int>, before);
    QFETCH(QString, operation);
    QFETCH(std::vector<int>, after);

    LevelGrid grid = gridWith(before);
    // A name other than "fill" or "empty" runs the inversion, so a misspelt row would test that
    // instead.
    if (operation == "fill")
        grid.FillAll();
    else if (operation == "empty")
        grid.EmptyAll();
    else
        grid.InvertAll();
    QCOMPARE(wallsOf(grid), after);
}

void tst_LevelGrid::invertTwiceRestores()
{
    const LevelGrid original = gridWith({1, 2, 5, 77, 200, 399});
    LevelGrid grid = original;
    grid.InvertAll();
    // Without this check an InvertAll() that did nothing would pass.
    QVERIFY(grid != original);
    grid.InvertAll();
    QVERIFY(grid == original);
}

void tst_LevelGrid::clearAllEmptiesStartCells()
{
    LevelGrid grid = gridWith({1, 2, 3});
    grid.FillAll();
    // The three start walls set by hand and the 397 from FillAll().
    QCOMPARE(grid.wallCount(), 400);
    // EmptyAll() would leave 3 walls here.
    grid.ClearAll();
    QCOMPARE(grid.wallCount(), 0);
}

QTEST_APPLESS_MAIN(tst_LevelGrid)
#include "tst_levelgrid.moc"
