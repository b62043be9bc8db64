/*
 * Tests the level file format in both directions: walls of a grid written out as bytes, and bytes
 * parsed back into a grid. Small cases pass through the helper that reads a string into a fresh
 * grid, and their result is compared as an ascending list of cell numbers or as the exact bytes
 * written again. Further cases drive the reader with sources that deliver small pieces, fail
 * midway or repeat a block up to 100 MB. For the last of these the global allocation operators are
 * replaced, so that two shared atomics can total what is requested while one reading runs.
 */
#include "levelfile.h"

#include "failingbuffer.h"
#include "gridtesting.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using model::LevelGrid;
using testsupport::gridWith;
using testsupport::wallsOf;

namespace {

// Counts what is allocated while a reading is measured, to show that memory stays flat.
std::atomic<bool> gCounting {false};
// Sum of the sizes requested while counting is on. Frees are not subtracted, so this is a running
// total and not a peak.
std::atomic<std::size_t> gAllocated {0};

} // namespace

// The replacements stay calls of their own: inlined, malloc() and free() would meet operator new
// and delete, which GCC takes for a mismatch.
[[gnu::noinline]] void *operator new(std::size_t size)
{
    // Relaxed order is enough: the flag and the total guard no other data.
    if (gCounting.load(std::memory_order_relaxed))
        gAllocated.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for a lack of memory, so a request for
    // nothing becomes one byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the replaced operator new comes from malloc(), so each form of delete has to hand it
// to free().
[[gnu::noinline]] void operator delete(void *p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void *operator new[](std::size_t size)
{
    // Forwards to the single-object form, so an array is counted there, and once.
    return operator new(size);
}

[[gnu::noinline]] void operator delete[](void *p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Turns bytes into a type whose contents QCOMPARE prints when a comparison fails. The length is
// carried over, so a NUL does not cut them short.
QByteArray q(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes);
}

// Starts from a new grid because ReadLevel adds walls to those already present; a reused grid
// would mix the results of two inputs.
LevelGrid read(const std::string &bytes)
{
    std::istringstream in(bytes);
    LevelGrid grid;
    model::ReadLevel(in, grid);
    return grid;
}

/** Serves `total` bytes by repeating `block`, without ever holding more than the block. */
class RepeatingBuffer : public std::streambuf
{
public:
    RepeatingBuffer(std::string block, std::size_t total)
        : mBlock(std::move(block))
        , mLeft(total)
    { }

protected:
    // Runs when the get area is used up. It points the area at the start of the block again, so
    // the same bytes are served anew without a copy. The last piece is cut to what is left: a
    // block of 4 with a total of 10 gives pieces of 4, 4 and 2. The block must not be empty, since
    // its first byte is returned.
    int_type underflow() override
    {
        if (mLeft == 0)
            return traits_type::eof();
        const std::size_t piece = std::min(mLeft, mBlock.size());
        mLeft -= piece;
        setg(mBlock.data(), mBlock.data(), mBlock.data() + piece);
        return traits_type::to_int_type(mBlock.front());
    }

private:
    std::string mBlock;
    // Bytes not yet handed out as a get area; it drops by a whole piece at a time, not as single
    // bytes are consumed.
    std::size_t mLeft;
};

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row and fetches the columns by name, so names
// and types must agree between the two.
class tst_LevelFile : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void fullFieldIsAllNumbersFrom4();
    void roundTripExamples_data();
    void roundTripExamples();
    void roundTripRandomGrids();

    void readsItems_data();
    void readsItems();
    void junkEndsAtEachSeparator_data();
    void junkEndsAtEachSeparator();
    void readingKeepsWhatIsThere();
    void itemsAcrossPieces_data();
    void itemsAcrossPieces();
    void readFailureKeepsCellsSoFar_data();
    void readFailureKeepsCellsSoFar();
    void failedStreamReadsNothing();
    void readsThroughPieces_data();
    void readsThroughPieces();

    void hugeFilesReadInFlatMemory_data();
    void hugeFilesReadInFlatMemory();
};

void tst_LevelFile::writesExactBytes_data()
{
    QTest::addColumn<std::vector<int>>("walls");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty level is CR LF") << std::vector<int>() << QByteArray("\x0d\x0a");
    // The walls are given in descending order and expected in ascending order: each number is
    // followed by a CR, and one CR LF closes the file.
    QTest::newRow("4, 21, 400") << std::vector<int>({400, 21, 4})
                                << QByteArray("\x34\x0d\x32\x31\x0d\x34\x30\x30\x0d\x0d\x0a");
    QTest::newRow("start cell 2 like any other") << std::vector<int>({2}) << QByteArray("2\r\r\n");
    QTest::newRow("first and last cell")
            << std::vector<int>({1, 400}) << QByteArray("1\r400\r\r\n");
}

void tst_LevelFile::writesExactBytes()
{
    QFETCH(std::vector<int>, walls);
    QFETCH(QByteArray, bytes);
    QCOMPARE(q(model::WriteLevel(gridWith(walls))), bytes);
}

// The expected size follows from the format, for cells 4 to 400: 6 one-digit numbers take 2 bytes
// each with their CR, 90 two-digit ones 3 and 301 three-digit ones 4, so 12 + 270 + 1204 = 1486,
// plus 2 for the closing CR LF. The 397 numbers and the closing pair give 398 CRs.
void tst_LevelFile::fullFieldIsAllNumbersFrom4()
{
    LevelGrid grid;
    grid.FillAll();
    const std::string bytes = model::WriteLevel(grid);
    QCOMPARE(bytes.size(), std::size_t(1488));
    QCOMPARE(std::count(bytes.begin(), bytes.end(), '\r'), 398);
    QCOMPARE(std::count(bytes.begin(), bytes.end(), '\n'), 1);
    QVERIFY(bytes.starts_with("4\r5\r6\r"));
    QVERIFY(bytes.find("\r99\r100\r101\r") != std::string::npos);
    QVERIFY(bytes.ends_with("\r399\r400\r\r\n"));
}

// The rows must already be in the form the writer produces, ascending and closed by CR LF, because
// the result is compared with the input itself. Other spellings that the reader accepts would not
// come back unchanged.
void tst_LevelFile::roundTripExamples_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray("\r\n");
    QTest::newRow("4, 21, 400") << QByteArray("4\r21\r400\r\r\n");
    QTest::newRow("start cell 2") << QByteArray("2\r\r\n");
    LevelGrid full;
    full.FillAll();
    QTest::newRow("full field") << q(model::WriteLevel(full));
}

void tst_LevelFile::roundTripExamples()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(q(model::WriteLevel(read(bytes.toStdString()))), bytes);
}

void tst_LevelFile::roundTripRandomGrids()
{
    // A fixed seed gives the same grids on each run, so a round number in a failure message can be
    // reproduced.
    std::mt19937 random(20240601);
    // The chance of a wall rises from 0 in round 0 to 1 in round 299, so the empty and the
    // completely filled grid are both among the rounds.
    for (int round = 0; round < 300; ++round) {
        // From nearly empty to nearly full, start cells included.
        std::bernoulli_distribution isWall(round / 299.0);
        LevelGrid grid;
        for (int n = 1; n <= model::CellCount; ++n)
            grid.setWall(n, isWall(random));
        const std::string bytes = model::WriteLevel(grid);
        const LevelGrid back = read(bytes);
        QVERIFY2(back == grid, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(q(model::WriteLevel(back)), q(bytes));
    }
}

// Each row pairs raw bytes with the walls expected in ascending order, each once, whatever the
// order and repeats in the input. An item that is not a cell number is dropped by itself, and
// reading goes on after it.
void tst_LevelFile::readsItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<int>>("walls");
    using W = std::vector<int>;

    // What the editor writes, and the usual ways of ending lines.
    QTest::newRow("lone CR, final CR LF") << QByteArray("4\r21\r400\r\r\n") << W {4, 21, 400};
    QTest::newRow("CR LF lines") << QByteArray("4\r\n21\r\n400\r\n") << W {4, 21, 400};
    QTest::newRow("lone LF lines") << QByteArray("4\n21\n400\n") << W {4, 21, 400};
    QTest::newRow("LF CR") << QByteArray("4\n\r21") << W {4, 21};
    QTest::newRow("commas") << QByteArray("4,21,,400") << W {4, 21, 400};
    QTest::newRow("last item without end") << QByteArray("4\r400") << W {4, 400};
    QTest::newRow("any order, repeats") << QByteArray("400\r4\r400\r4\r") << W {4, 400};
    QTest::newRow("empty file") << QByteArray("") << W {};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << W {};
    // The 6 after the empty line counts too: the CR CR LF with which a written file ends is no end
    // mark for the reader.
    QTest::newRow("0, 401, abc, empty line skipped")
            << QByteArray("0\r5\r401\rabc\r\r\n6\r\r\n") << W {5, 6};

    // Blanks: skipped before an item, and they end one, as when numbers are read one by one.
    QTest::newRow("leading blanks") << QByteArray("   4\r \t21\r") << W {4, 21};
    QTest::newRow("trailing blanks") << QByteArray("4   \r21\t\r") << W {4, 21};
    QTest::newRow("4 5 on one line") << QByteArray("4 5\r") << W {4, 5};
    QTest::newRow("4 abc 5") << QByteArray("4 abc 5") << W {4, 5};

    // Whole numbers in decimal only.
    QTest::newRow("1 and 400 are cells") << QByteArray("1\r400\r") << W {1, 400};
    QTest::newRow("leading zeros 004") << QByteArray("004\r") << W {4};
    QTest::newRow("plus sign +4") << QByteArray("+4\r") << W {4};
    // A point may follow the digits if nothing but zeros comes after it. The rows below show that
    // one non-zero digit, a second point or a missing digit before the point rejects the item.
    QTest::newRow("4.0 and 21. are whole") << QByteArray("4.0\r21.\r") << W {4, 21};
    QTest::newRow("4.5 is not whole") << QByteArray("4.5\r") << W {};
    QTest::newRow("4.05 is not whole") << QByteArray("4.05\r") << W {};
    QTest::newRow("4.0.0") << QByteArray("4.0.0\r") << W {};
    QTest::newRow(".4 and .0") << QByteArray(".4\r.0\r") << W {};
    QTest::newRow("-4 and -0") << QByteArray("-4\r-0\r") << W {};
    QTest::newRow("++4, +-4, lone +") << QByteArray("++4\r+-4\r+\r") << W {};
    QTest::newRow("0 and 401") << QByteArray("0\r401\r") << W {};
    QTest::newRow("4abc, a4, 4-") << QByteArray("4abc\ra4\r4-\r") << W {};
    QTest::newRow("hex &H10 and 0x10") << QByteArray("&H10\r0x10\r") << W {};
    QTest::newRow("exponent 4e0") << QByteArray("4e0\r4E2\r") << W {};
    QTest::newRow("quoted \"4\"") << QByteArray("\"4\"\r") << W {};
    // The length is passed because the NUL would otherwise end the literal after the 4.
    QTest::newRow("NUL inside an item") << QByteArray("4\0\r21", 5) << W {21};
    // 0xb4 is the digit 4 (0x34) with the high bit set; it must not be read as that digit.
    QTest::newRow("high bytes") << QByteArray("\xb4\r4\xff\r\xff") << W {};

    // Numbers of any length never wrap around into a cell.
    QTest::newRow("2^32 + 4") << QByteArray("4294967300\r") << W {};
    QTest::newRow("2^64 + 21") << QByteArray("18446744073709551637\r") << W {};
    QTest::newRow("30 digits, 4 modulo 2^64")
            << QByteArray("100000000010560352017195204612\r") << W {};
    // The number of digits alone does not reject an item: 29 zeros and a 4 still make 4.
    QTest::newRow("30 digits of zeros before 4") << QByteArray(29, '0') + "4\r" << W {4};
    QTest::newRow("400 then a zero") << QByteArray("4000\r") << W {};
}

void tst_LevelFile::readsItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<int>, walls);
    QCOMPARE(wallsOf(read(bytes.toStdString())), walls);
}

void tst_LevelFile::junkEndsAtEachSeparator_data()
{
    QTest::addColumn<char>("separator");
    QTest::newRow("comma") << ',';
    QTest::newRow("CR") << '\r';
    QTest::newRow("LF") << '\n';
    QTest::newRow("blank") << ' ';
    QTest::newRow("tab") << '\t';
}

void tst_LevelFile::junkEndsAtEachSeparator()
{
    QFETCH(char, separator);
    // Long junk is skipped several bytes at a time: the separator may sit anywhere among them,
    // and bytes that differ from it only in the high bit are junk.
    const char lookalike = char(separator | 0x80);
    // With each length the first separator moves on by one byte, so it takes 40 successive
    // offsets. At length 1 the junk is the lookalike alone.
    for (int length = 1; length <= 40; ++length) {
        std::string junk(std::size_t(length), 'x');
        junk[std::size_t(length / 2)] = lookalike;
        const std::string bytes = junk + separator + "21" + separator + junk + separator + "400";
        QVERIFY2(wallsOf(read(bytes)) == std::vector<int>({21, 400}),
                 qPrintable(QStringLiteral("junk of %1 bytes").arg(length)));
    }
}

void tst_LevelFile::readingKeepsWhatIsThere()
{
    // Walls 2 and 10 are not in the file and must survive the reading, which adds 4 between them.
    LevelGrid grid = gridWith({2, 10});
    std::istringstream in("4\r\r\n");
    model::ReadLevel(in, grid);
    QCOMPARE(wallsOf(grid), std::vector<int>({2, 4, 10}));
}

void tst_LevelFile::itemsAcrossPieces_data()
{
    // The reader works in pieces of 16 KiB: items cut by a piece's end must read the same.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<std::vector<int>>("walls");
    QTest::newRow("400") << QByteArray("400") << std::vector<int>({400});
    QTest::newRow("+4.00") << QByteArray("+4.00") << std::vector<int>({4});
    QTest::newRow("4.05") << QByteArray("4.05") << std::vector<int>();
    QTest::newRow("4abc") << QByteArray("4abc") << std::vector<int>();
}

void tst_LevelFile::itemsAcrossPieces()
{
    QFETCH(QByteArray, item);
    QFETCH(std::vector<int>, walls);
    const int piece = 16 * 1024;
    // For "400" the starts run from 16380, where the item and its CR just fit into the first
    // piece, to 16385, past the first byte of the second. "4.05" placed at 16381 leaves "4.0" in
    // the first piece, which alone would be cell 4; the 5 that rejects it comes with the next.
    for (int start = piece - int(item.size()) - 1; start <= piece + 1; ++start) {
        // More than a whole piece follows the item, so the input does not end near the cut.
        const std::string bytes = std::string(std::size_t(start), '\r') + item.toStdString() + "\r"
                + std::string(std::size_t(piece), ' ') + "x";
        QVERIFY2(wallsOf(read(bytes)) == walls, qPrintable(QStringLiteral("at %1").arg(start)));
    }

    // An item longer than a piece.
    std::vector<int> longWalls = {7};
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about "1" + std::string.
    const std::string zeros(200000, '0');
    // 200000 bytes span more than twelve pieces, so what is known of an item has to carry over
    // from piece to piece: that its value is too large, that it has been zeros so far, that its
    // fraction is zero, or that it is junk.
    QCOMPARE(wallsOf(read(std::string("1").append(zeros).append("\r"))), std::vector<int>());
    QCOMPARE(wallsOf(read(zeros + "7\r")), longWalls);
    QCOMPARE(wallsOf(read(std::string("7.").append(zeros).append("\r"))), longWalls);
    QCOMPARE(wallsOf(read(std::string("x").append(200000, '7').append("\r7"))), longWalls);
}

void tst_LevelFile::readFailureKeepsCellsSoFar_data()
{
    QTest::addColumn<QByteArray>("beforeFailure");
    QTest::addColumn<std::vector<int>>("walls");
    QTest::newRow("after whole items") << QByteArray("4\r21\r") << std::vector<int>({4, 21});
    // The 40 is left out although it is a cell number, since the failure may have cut a longer
    // item such as 400. At a regular end of the input, an item without a separator does count.
    QTest::newRow("inside an item") << QByteArray("4\r40") << std::vector<int>({4});
}

void tst_LevelFile::readFailureKeepsCellsSoFar()
{
    QFETCH(QByteArray, beforeFailure);
    QFETCH(std::vector<int>, walls);
    testsupport::FailingBuffer buffer(beforeFailure.toStdString());
    std::istream in(&buffer);
    LevelGrid grid;
    model::ReadLevel(in, grid);
    QCOMPARE(wallsOf(grid), walls);
}

void tst_LevelFile::failedStreamReadsNothing()
{
    std::istringstream in("4\r");
    // The bytes would give wall 4, so an empty grid shows that a stream already in a failed state
    // is not read.
    in.setstate(std::ios::failbit);
    LevelGrid grid;
    model::ReadLevel(in, grid);
    QCOMPARE(grid.wallCount(), 0);

    // A stream without a buffer starts with badbit set.
    std::istream noBuffer(nullptr);
    model::ReadLevel(noBuffer, grid);
    QCOMPARE(grid.wallCount(), 0);
}

void tst_LevelFile::readsThroughPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("failAfter"); // the reads that succeed before one fails; -1: none fails
    QTest::addColumn<bool>("read");
    QTest::addColumn<std::vector<int>>("walls");
    const QByteArray level("4\r21\r400\r\r\n");
    const std::vector<int> walls {4, 21, 400};
    QTest::newRow("whole") << level << 1000 << 1000 << -1 << true << walls;
    QTest::newRow("byte-by-byte") << level << 1000 << 1 << -1 << true << walls;
    QTest::newRow("empty-source") << QByteArray() << 1000 << 7 << -1 << true << std::vector<int> {};
    QTest::newRow("one-byte-short-of-the-limit")
            << level << int(level.size()) + 1 << 3 << -1 << true << walls;
    // The level has 11 bytes. With a limit of 12 there is room for one more request, whose answer
    // of 0 shows that the source has ended. With a limit of 11 the room is used up before that, so
    // the level is refused.
    QTest::newRow("as-long-as-the-limit")
            << level << int(level.size()) << 3 << -1 << false << std::vector<int> {};
    const QByteArray large = QByteArray(40000, ' ') + "77\r\n";
    QTest::newRow("larger-than-a-chunk")
            << large << 65536 << 65536 << -1 << true << std::vector<int> {77};
    QTest::newRow("longer-than-the-limit")
            << large << 20000 << 65536 << -1 << false << std::vector<int> {};
    QTest::newRow("first-read-fails") << level << 1000 << 4 << 0 << false << std::vector<int> {};
    // Two reads of 4 bytes deliver "4\r21\r400" before the failure. The result is no grid at all,
    // unlike ReadLevel, which keeps the cells found before a failure.
    QTest::newRow("later-read-fails") << level << 1000 << 4 << 2 << false << std::vector<int> {};
}

void tst_LevelFile::readsThroughPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, limit);
    QFETCH(int, pieceSize);
    QFETCH(int, failAfter);
    // Hides the helper of the same name within this function; here it says whether a grid is
    // expected.
    QFETCH(bool, read);
    QFETCH(std::vector<int>, walls);
    qsizetype at = 0;
    int reads = 0;
    std::int64_t room = limit; // what the reader may still ask for
    const model::ReadSome source = [&](char *buffer, std::int64_t capacity) -> std::int64_t {
        // A request must fit into what remains of the limit, so a reader asking for more stops the
        // test before bytes are copied.
        if (capacity < 1 || capacity > room)
            qFatal("asked for %lld bytes", static_cast<long long>(capacity));
        // Counts calls from 0, so a value of 2 lets two reads succeed and fails the third, while
        // -1 matches no call.
        if (reads++ == failAfter)
            return -1;
        // The smallest of the three bounds wins. Once all bytes are served this is 0, which tells
        // the reader that the source has ended.
        const qsizetype count = std::min<qsizetype>({capacity, pieceSize, bytes.size() - at});
        std::memcpy(buffer, bytes.constData() + at, std::size_t(count));
        at += count;
        room -= count;
        return count;
    };
    const std::optional<LevelGrid> grid = model::ReadLevelThrough(source, limit);
    // QCOMPARE leaves the function on a mismatch, so the walls are compared just where a grid was
    // both expected and returned.
    QCOMPARE(bool(grid), read);
    if (grid)
        QCOMPARE(wallsOf(*grid), walls);
    // Never asked for more than the limit in all: a source that never ends costs no more.
    QVERIFY(at <= limit);
}

void tst_LevelFile::hugeFilesReadInFlatMemory_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("expectedWalls");

    std::mt19937_64 random(7);
    std::string garbage(1 << 20, '\0');
    for (char &c : garbage)
        c = char(random());
    garbage.front() = garbage.back() = '\r'; // repetitions do not join into new items
    // Whatever the garbage holds, the walls it names are found in one repetition of it.
    const int garbageWalls = read(garbage).wallCount();
    QTest::newRow("100 MB of random bytes") << q(garbage) << garbageWalls;

    std::string numbers;
    std::uniform_int_distribution<int> cell(1, model::CellCount);
    // An item takes at most 4 bytes, as in "400\r", so the loop stops at least 5 bytes below 1
    // MiB. The resize below therefore pads with CRs and cuts no number in two.
    while (numbers.size() < (1 << 20) - 8)
        numbers += std::to_string(cell(random)) + '\r';
    numbers.resize(1 << 20, '\r');
    // Some 280000 draws over 400 cells come to about 700 for each, and the fixed seed repeats
    // them, so the whole field is expected to be walls.
    QTest::newRow("100 MB of cell numbers") << q(numbers) << model::CellCount;
}

void tst_LevelFile::hugeFilesReadInFlatMemory()
{
    QFETCH(QByteArray, block);
    QFETCH(int, expectedWalls);
    // Built before counting starts, so its own copy of the block is not part of the total.
    RepeatingBuffer source(block.toStdString(), std::size_t(100) << 20);
    std::istream in(&source);
    LevelGrid grid;

    QElapsedTimer clock;
    // The total is cleared before counting is switched on, and counting is switched off before the
    // checks, whose messages may allocate too.
    gAllocated = 0;
    gCounting = true;
    clock.start();
    model::ReadLevel(in, grid);
    const qint64 elapsed = clock.elapsed();
    gCounting = false;

    QCOMPARE(grid.wallCount(), expectedWalls);
    // As frees are not subtracted, a reader that allocated a new 16 KiB buffer for each piece
    // would pass this bound at the ninth piece, out of 6400 in 100 MB.
    QVERIFY2(gAllocated <= 128 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(gAllocated)));
    // Speed is the benchmarks' business (bench/run.sh); a timing here would only make the
    // suite fail on a busy machine.
    qInfo("read 100 MB in %lld ms", elapsed);
}

// Supplies a main() that creates no application object. The moc output is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(tst_LevelFile)
#include "tst_levelfile.moc"
