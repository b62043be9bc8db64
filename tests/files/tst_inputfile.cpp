/*
 * Checks which names files::InputFile opens and how much it then hands over. Each test makes its
 * situation in a temporary folder of its own, opens the name and compares the state, the stream's
 * flags and the bytes read. opens() goes through checkOpen(), which the Unix tests share;
 * readsUpToItsLimit() reads with readAll() instead and sets file sizes against limits.
 */
#include "tst_inputfile.h"

#include "readlimits.h"

#include "obstacles.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <iterator>
#include <optional>
#include <string>

// The loop asks gcount() and not the stream's state, because a short last piece sets failbit
// although it holds bytes: 5,000 bytes come as 4,096, then 904 with failbit set, then 0. The
// stream has thus failed even after a complete read, so callers tell a real error by bad().
std::string readAll(std::istream &in)
{
    std::string all;
    std::array<char, 4096> piece;
    while (in.read(piece.data(), std::streamsize(piece.size())), in.gcount() > 0)
        all.append(piece.data(), std::size_t(in.gcount()));
    return all;
}

void tst_InputFile::opens_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

    QTest::newRow("file") << "file" << State::Open;
    QTest::newRow("empty file") << "empty" << State::Open;
    QTest::newRow("missing") << "missing" << State::NotAFile;
    QTest::newRow("missing folder") << "missing folder" << State::NotAFile;
    QTest::newRow("folder") << "folder" << State::NotAFile;
}

void tst_InputFile::opens()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.path() + "/X.KVR";
    // More than one chunk, so that reading goes on past the first.
    const QByteArray bytes = situation == "empty" ? QByteArray() : QByteArray(150000, '7') + "\r\n";
    if (situation == "file" || situation == "empty") {
        QVERIFY(testsupport::writeFile(name, bytes));
    } else if (situation != "missing") {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        // The obstacle may lie under another name than the one asked for, so the returned name is
        // the one to open.
        name = *obstacle;
    }
    checkOpen(name, situation, state, bytes);
}

void tst_InputFile::readsUpToItsLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");

    // A limit of 0 is a real limit: an empty file keeps to it, a single byte is already too long.
    QTest::newRow("empty, limit 0") << qint64(0) << qint64(0);
    QTest::newRow("1 byte, limit 0") << qint64(0) << qint64(1);
    QTest::newRow("1 byte short of the limit") << qint64(100) << qint64(99);
    QTest::newRow("as long as the limit") << qint64(100) << qint64(100);
    QTest::newRow("1 byte over the limit") << qint64(100) << qint64(101);
    // The reader's chunks are 64 KiB: a limit there and the bytes around it.
    QTest::newRow("a chunk, limit a chunk") << qint64(65536) << qint64(65536);
    QTest::newRow("a chunk and 1 byte, limit a chunk") << qint64(65536) << qint64(65537);
    QTest::newRow("a chunk, limit 1 byte less") << qint64(65535) << qint64(65536);
    QTest::newRow("several chunks, limit between") << qint64(150000) << qint64(200000);
    QTest::newRow("several chunks, within the limit") << qint64(200000) << qint64(150001);
}

void tst_InputFile::readsUpToItsLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.path() + "/X.KVR";
    // The digits run 0 to 9 over and over. As 65,536 is no multiple of 10, a lost or doubled chunk
    // would shift them and show in the comparison.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('0' + i % 10);
    QVERIFY(testsupport::writeFile(name, bytes));

    files::InputFile file(name, limit);
    QVERIFY(file.isOpen());
    const std::string read = readAll(file);
    const bool longer = size > limit;
    QCOMPARE(file.tooLong(), longer);
    QCOMPARE(file.readFailed(), longer);
    QCOMPARE(file.bad(), longer);
    // What it hands over is the file's beginning, never more than the limit.
    QVERIFY(qint64(read.size()) <= limit);
    // For a file that is too long, how much arrives before the failure is left open; it must just
    // be an unbroken beginning.
    QCOMPARE(QByteArray::fromStdString(read), longer ? bytes.left(qsizetype(read.size())) : bytes);
}

void tst_InputFile::checkOpen(const QString &name, const QString &situation, State state,
                              const QByteArray &bytes)
{
    // Made before the file, so that it covers the opening as well as the reading.
    testsupport::Watchdog watchdog("opening " + situation.toStdString());
    files::InputFile file(name, files::MaxLevelFileSize);
    QCOMPARE(file.state(), state);
    QCOMPARE(file.isOpen(), state == State::Open);
    // These iterators take from the stream buffer and set no flags themselves, so the fail()
    // expected below of an unopened file does not come from reading to the end here.
    const std::string read {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.isOpen()) {
        QCOMPARE(QByteArray::fromStdString(read), bytes);
        QVERIFY(!file.bad());
    } else {
        QVERIFY(read.empty());
        QVERIFY(file.fail());
    }
}

QTEST_APPLESS_MAIN(tst_InputFile)
