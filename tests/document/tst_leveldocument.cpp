/*
 * Checks a LevelDocument against tables of levels written as lists of wall cells. Each test builds
 * a document, brings it to a known state and only then attaches a Changes object, so that its two
 * signal spies count just what the step under test sends. After that step the test compares the
 * walls with the expected list and the spies with the expected signals. Loading and saving work on
 * real files in a temporary folder that goes away with the test.
 */
#include "leveldocument.h"
#include "inputfile.h"
#include "readlimits.h"
#include "writeresult.h"
#include "gridtesting.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using testsupport::gridWith;
using testsupport::wallsOf;

namespace {

/** How a test changes the document. */
enum class Operation { SetWall, ClearWall, SetGrid, ClearAll, FillAll, EmptyAll, InvertAll };

/** The cells from..to. */
std::vector<int> cells(int from, int to)
{
    std::vector<int> all;
    for (int n = from; n <= to; ++n)
        all.push_back(n);
    return all;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    // The first list is the function's own copy, so appending leaves the caller's alone. Adding
    // cells(4, 400) to a list of 2 gives 2, 4, 5 and so on to 400, still ascending like a level's
    // walls.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/** What the document told of its changes. */
struct Changes
{
    // The spies record from here on; what the document did before is not in them, so a test sets
    // up its level first.
    explicit Changes(const document::LevelDocument &document)
        : cell(&document, &document::LevelDocument::cellChanged)
        , field(&document, &document::LevelDocument::fieldChanged)
    { }

    std::vector<int> cellsChanged() const
    {
        // Each entry of the spy holds the arguments of one signal, the cell's number first. Order
        // and repeats are kept, so a cell told twice would show up twice.
        std::vector<int> all;
        for (const QList<QVariant> &arguments : cell)
            all.push_back(arguments.at(0).toInt());
        return all;
    }

    QSignalSpy cell;
    QSignalSpy field;
};

} // namespace

// QtTest keeps the columns of its tables as QVariants, which can hold these types once they are
// declared as metatypes.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(document::LoadResult)
Q_DECLARE_METATYPE(files::WriteFailure)

class tst_LevelDocument : public QObject
{
    Q_OBJECT

private slots:
    void operationsTellWhatChanged_data();
    void operationsTellWhatChanged();
    void load_data();
    void load();
    void save_data();
    void save();
};

void tst_LevelDocument::operationsTellWhatChanged_data()
{
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<std::vector<int>>("argument"); // the cell, or the new grid's walls
    QTest::addColumn<std::vector<int>>("after");
    QTest::addColumn<std::vector<int>>("cellsChanged");
    QTest::addColumn<int>("fieldsChanged");

    // A single cell that changes is told by its number, and setting what is already there tells
    // nothing. The operations on the whole grid send one field signal instead and no cell signals,
    // however many cells change.
    const std::vector<int> none;
    QTest::newRow("wall on an empty cell")
            << std::vector {7} << Operation::SetWall << std::vector {5} << std::vector {5, 7}
            << std::vector {5} << 0;
    QTest::newRow("wall on a wall") << std::vector {5} << Operation::SetWall << std::vector {5}
                                    << std::vector {5} << none << 0;
    // The document holds what a file may say; the window refuses presses on a start cell.
    QTest::newRow("wall on a start cell") << none << Operation::SetWall << std::vector {2}
                                          << std::vector {2} << std::vector {2} << 0;
    QTest::newRow("emptying a wall") << std::vector {5, 6} << Operation::ClearWall
                                     << std::vector {5} << std::vector {6} << std::vector {5} << 0;
    QTest::newRow("emptying an empty cell") << std::vector {6} << Operation::ClearWall
                                            << std::vector {5} << std::vector {6} << none << 0;
    QTest::newRow("another grid") << std::vector {5} << Operation::SetGrid << std::vector {3, 400}
                                  << std::vector {3, 400} << none << 1;
    // ClearAll empties the start cells too: wall 2 goes along with 7, where EmptyAll below keeps
    // it.
    QTest::newRow("ClearAll") << std::vector {2, 7} << Operation::ClearAll << none << none << none
                              << 1;
    QTest::newRow("FillAll") << std::vector {2} << Operation::FillAll << none
                             << std::vector {2} + cells(4, 400) << none << 1;
    // The field is drawn afresh whatever the bulk operation changed.
    QTest::newRow("FillAll when full")
            << cells(4, 400) << Operation::FillAll << none << cells(4, 400) << none << 1;
    // The start cells 1 to 3 keep what they hold: of 2, 7 and 400 only 2 stays.
    QTest::newRow("EmptyAll") << std::vector {2, 7, 400} << Operation::EmptyAll << none
                              << std::vector {2} << none << 1;
    // Cells 4 and 400 turn empty and 5 to 399 become walls, while the start cells stay as they
    // are: 1 a wall, 2 and 3 empty.
    QTest::newRow("InvertAll") << std::vector {1, 4, 400} << Operation::InvertAll << none
                               << std::vector {1} + cells(5, 399) << none << 1;
}

void tst_LevelDocument::operationsTellWhatChanged()
{
    QFETCH(std::vector<int>, before);
    QFETCH(Operation, operation);
    QFETCH(std::vector<int>, argument);
    QFETCH(std::vector<int>, after);
    QFETCH(std::vector<int>, cellsChanged);
    QFETCH(int, fieldsChanged);

    document::LevelDocument level;
    for (int n : before)
        level.setWall(n, true);
    QVERIFY(level.grid() == gridWith(before));
    const Changes changes(level);

    switch (operation) {
    case Operation::SetWall:
        level.setWall(argument.at(0), true);
        break;
    case Operation::ClearWall:
        level.setWall(argument.at(0), false);
        break;
    case Operation::SetGrid:
        level.setGrid(gridWith(argument));
        break;
    case Operation::ClearAll:
        level.ClearAll();
        break;
    case Operation::FillAll:
        level.FillAll();
        break;
    case Operation::EmptyAll:
        level.EmptyAll();
        break;
    case Operation::InvertAll:
        level.InvertAll();
        break;
    }

    QCOMPARE(wallsOf(level.grid()), after);
    // The document's own isWall must agree with its grid for every cell, empty ones included.
    for (model::CellNumber n = 1; n <= model::CellCount; ++n)
        QCOMPARE(level.isWall(n), level.grid().isWall(n));
    QCOMPARE(changes.cellsChanged(), cellsChanged);
    QCOMPARE(changes.field.size(), fieldsChanged);
}

void tst_LevelDocument::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // the file's size, filled with zeros past the bytes
    QTest::addColumn<document::LoadResult>("result");
    QTest::addColumn<std::vector<int>>("after");

    const std::vector<int> kept {7};
    QTest::newRow("a level") << QByteArray("4\r21\r400\r\r\n") << qint64(0)
                             << document::LoadResult::Loaded << std::vector {4, 21, 400};
    QTest::newRow("another program's line ends")
            << QByteArray("400\n4\n") << qint64(0) << document::LoadResult::Loaded
            << std::vector {4, 400};
    QTest::newRow("an empty file")
            << QByteArray() << qint64(0) << document::LoadResult::Loaded << std::vector<int>();
    // The file grows to exactly the limit with zero bytes behind the 21, and these add no wall.
    QTest::newRow("as long as allowed") << QByteArray("21\r") << qint64(files::MaxLevelFileSize)
                                        << document::LoadResult::Loaded << std::vector {21};
    QTest::newRow("one byte too long") << QByteArray("21\r") << qint64(files::MaxLevelFileSize + 1)
                                       << document::LoadResult::TooLong << kept;
}

void tst_LevelDocument::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(document::LoadResult, result);
    QFETCH(std::vector<int>, after);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath("RAUM.KVR");
    QVERIFY(testsupport::writeFile(name, bytes));
    if (size > 0)
        QVERIFY(QFile::resize(name, size));

    document::LevelDocument level;
    // Wall 7 is in none of the files, so it tells the outcomes apart: gone after a load, still
    // there after a refusal.
    level.setWall(7, true);
    const Changes changes(level);
    files::InputFile file(name, files::MaxLevelFileSize);
    // A file over the limit opens all the same; it is load() that answers TooLong.
    QVERIFY(file.isOpen());

    QCOMPARE(level.load(file), result);

    QCOMPARE(wallsOf(level.grid()), after);
    // A loaded level is a new field; a refused file changes nothing.
    QCOMPARE(changes.field.size(), result == document::LoadResult::Loaded ? 1 : 0);
    QCOMPARE(changes.cell.size(), 0);
}

void tst_LevelDocument::save_data()
{
    QTest::addColumn<QString>("obstacle"); // what is in the way of RAUM.KVR, if anything
    QTest::addColumn<files::WriteFailure>("failure");

    QTest::newRow("new file") << QString() << files::WriteFailure::None;
    QTest::newRow("over a level") << QString("level") << files::WriteFailure::None;
    QTest::newRow("a folder of that name") << QString("folder") << files::WriteFailure::Folder;
    QTest::newRow("missing folder") << QString("missing folder") << files::WriteFailure::NoFolder;
}

void tst_LevelDocument::save()
{
    QFETCH(QString, obstacle);
    QFETCH(files::WriteFailure, failure);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString name = folder.filePath("RAUM.KVR");
    if (obstacle == "level")
        QVERIFY(testsupport::writeFile(name, "7\r\r\n"));
    if (obstacle == "folder")
        QVERIFY(QDir(folder.path()).mkdir("RAUM.KVR"));
    if (obstacle == "missing folder")
        name = folder.filePath("fehlt/RAUM.KVR");

    document::LevelDocument level;
    // The walls are given out of order; the file must list them ascending, as 4, 21, 400.
    level.setGrid(gridWith({400, 4, 21}));
    const Changes changes(level);

    const files::WriteResult written = level.save(name);

    QCOMPARE(written.failure(), failure);
    QCOMPARE(bool(written), failure == files::WriteFailure::None);
    // Each number ends in a CR, and a CR LF closes the list. In the row that saves over a level,
    // nothing of the old 7 may remain.
    if (failure == files::WriteFailure::None)
        QCOMPARE(testsupport::contentsOf(name), QByteArray("4\r21\r400\r\r\n"));
    if (obstacle == "folder")
        QVERIFY(QFileInfo(name).isDir());
    if (obstacle == "missing folder")
        QVERIFY(!QFileInfo::exists(name));
    // Saving changes nothing of the level.
    QVERIFY(level.grid() == gridWith({4, 21, 400}));
    QCOMPARE(changes.field.size(), 0);
    QCOMPARE(changes.cell.size(), 0);
}

// The document needs no windows, so a QCoreApplication will do. The moc output is included because
// the class with Q_OBJECT is defined in a .cpp.
QTEST_GUILESS_MAIN(tst_LevelDocument)
#include "tst_leveldocument.moc"
