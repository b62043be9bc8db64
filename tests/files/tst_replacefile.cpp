/*
 * Checks what files::replaceFile leaves in a folder: the new bytes and nothing beside them after a
 * success, the old state after a refusal or when the writing callback gives up. Qt Test calls
 * init() before each test and each row, so every one starts with an empty folder in mFolder.
 * checkWritten() and checkRefused() list the folder before and after the write; the Unix tests use
 * them too.
 */
#include "tst_replacefile.h"

#include "replacefile.h"

#include "obstacles.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <optional>
#include <string>

using testsupport::contentsOf;
using testsupport::writeFile;

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

void tst_ReplaceFile::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which removes that folder with
    // its contents.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mFolder = mDir->path();
}

void tst_ReplaceFile::writes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("new file") << "new";
    QTest::newRow("a longer old file") << "longer";
}

void tst_ReplaceFile::writes()
{
    QFETCH(QString, situation);

    const QString real = mFolder + "/real.KVR";
    if (situation == "longer")
        QVERIFY(writeFile(real, QByteArray(5000, 'x')));
    checkWritten(real, real);
}

void tst_ReplaceFile::checkWritten(const QString &name, const QString &real)
{
    const QStringList before = entriesIn(mFolder);

    QVERIFY(files::replaceFile(name, "4\r\r\n"));
    QCOMPARE(contentsOf(real), QByteArray("4\r\r\n"));
    // Nothing is left beside the file.
    QStringList expected = before;
    // A new file, or one reached by a dangling link, is not in the list yet. It is appended at the
    // end, so the list is sorted again to match the order of entriesIn().
    if (!expected.contains("real.KVR"))
        expected = QStringList(expected + QStringList {"real.KVR"});
    expected.sort();
    QCOMPARE(entriesIn(mFolder), expected);
}

void tst_ReplaceFile::streamsEveryPiece()
{
    // Small pieces gather in the buffer, large ones pass it by; the order must hold throughout.
    std::string expected;
    const QString name = mFolder + "/DATEN.DAT";
    QVERIFY(files::replaceFile(name, [&expected](std::ostream &out) {
        // The small pieces have 0 to 999 bytes: none in round 0, 999 in round 27, 36 in round 28.
        // The large ones grow from 70,000 to 109,000. The round's number goes in between by
        // formatted output, so both ways of writing to the stream are mixed.
        for (int round = 0; round < 40; ++round) {
            const std::string small(std::size_t(round * 37 % 1000), char('a' + round % 26));
            const std::string large(std::size_t(70000 + round * 1000), char('A' + round % 26));
            out << small << round;
            out.write(large.data(), std::streamsize(large.size()));
            expected += small + std::to_string(round) + large;
        }
        return true;
    }));
    QCOMPARE(contentsOf(name), QByteArray::fromStdString(expected));
}

void tst_ReplaceFile::longestName()
{
    // The longest name a folder entry may have: the temporary file's name must not grow with it.
    const QString name = mFolder + "/" + QString(251, 'L') + ".KVR";
    // 251 letters and ".KVR" make 255. The first save creates the file, the second has to replace
    // it.
    QVERIFY(files::replaceFile(name, "old"));
    QVERIFY(files::replaceFile(name, "4\r\r\n"));
    QCOMPARE(contentsOf(name), QByteArray("4\r\r\n"));
    QCOMPARE(entriesIn(mFolder), QStringList({QString(251, 'L') + ".KVR"}));
}

void tst_ReplaceFile::givingUpKeepsOldFile()
{
    const QString name = mFolder + "/DATEN.DAT";
    QVERIFY(writeFile(name, "old"));
    QVERIFY(!files::replaceFile(name, [](std::ostream &out) {
        // Enough output that some may already have left the buffer when the callback gives up.
        out << std::string(100000, 'x');
        return false; // the old file turned out unreadable half-way, say
    }));
    QCOMPARE(contentsOf(name), QByteArray("old"));
    QCOMPARE(entriesIn(mFolder), QStringList({"DATEN.DAT"}));
}

void tst_ReplaceFile::refuses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<files::WriteFailure>("reason");
    QTest::newRow("folder where the file should be") << "folder" << files::WriteFailure::Folder;
    QTest::newRow("missing folder") << "missing folder" << files::WriteFailure::NoFolder;
}

void tst_ReplaceFile::refuses()
{
    QFETCH(QString, situation);
    QFETCH(files::WriteFailure, reason);

    const QString inside = mFolder + "/inside";
    QVERIFY(QDir().mkdir(inside));
    const std::optional<QString> name = testsupport::makeObstacle(situation, inside + "/X.KVR");
    QVERIFY(name);
    // True for the folder and false for the missing one, so the check below also notices a missing
    // folder that was created on the way.
    const bool wasFolder = QFileInfo(*name).isDir();

    checkRefused(inside, *name, situation, reason);
    QCOMPARE(QFileInfo(*name).isDir(), wasFolder);
    QVERIFY(!QFileInfo(*name).isFile());
}

void tst_ReplaceFile::checkRefused(const QString &folder, const QString &name,
                                   const QString &situation, files::WriteFailure reason)
{
    const QStringList before = entriesIn(folder);
    // Declared outside the block so that the watchdog ends with the write and the checks come
    // after it.
    files::WriteResult written;
    {
        testsupport::Watchdog watchdog("writing over " + situation.toStdString());
        written = files::replaceFile(name, "4\r\r\n");
    }
    QCOMPARE(written.failure(), reason);
    QCOMPARE(entriesIn(folder), before);
    // The folder in the way holds a file, which must survive the attempt.
    if (situation == "folder")
        QCOMPARE(contentsOf(name + "/kept"), QByteArray("kept"));
    if (situation.startsWith("read-only"))
        QCOMPARE(contentsOf(name), QByteArray("kept"));
}

QTEST_APPLESS_MAIN(tst_ReplaceFile)
