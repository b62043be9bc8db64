// Real situations on disk, each with what the user sees and a check that no file was lost or
// changed: broken, huge and missing level files and DATEN.DAT files, and a full disk under
// every writer.
#include "tst_faults.h"

#include "filecommands.h"
#include "leveldocument.h"
#include "readlimits.h"
#include "levelfile.h"
#include "levellistfile.h"
#include "gridtesting.h"
#include "messages.h"
#include "obstacles.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "watchdog.h"
#ifdef Q_OS_LINUX
#include "endlessfiles.h"
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <random>

using testsupport::contentsOf;
using testsupport::CurrentFolder;
using testsupport::ListError;
using testsupport::ListWriteError;
using testsupport::Prompt;
using testsupport::RecreateQuestion;
using testsupport::ResetQuestion;
using testsupport::Saved;
using testsupport::ScriptedChooser;
using testsupport::ScriptedLauncher;
using testsupport::ScriptedPrompter;
using testsupport::writeFile;

// Describes what is listed below `folder` as a map from relative path to a short text, so two
// calls compared with QCOMPARE reveal a file that was added, lost or altered between them.
// Timestamps are not part of it: a file rewritten with the same bytes counts as unchanged.
QMap<QString, QByteArray> stateOf(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        // Has to come before the other tests, because isDir() and isFile() follow a link and would
        // describe its target. A link is noted by where it points, without reading what is there.
        if (info.isSymLink()) {
            state[name] = "link to " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            state[name] = "folder";
        } else if (!info.isFile()) {
            state[name] = "no regular file"; // a pipe or a device: opening it could block
        } else {
            QFile file(info.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // The hash reads the file piece by piece, so even the 60 MB file is not held in memory
            // here. A file that cannot be opened keeps its size together with the hash of no data.
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            state[name] = QByteArray::number(info.size()) + " " + hash.result().toHex();
        }
    }
    return state;
}

namespace {

// Makes `size` pseudo-random bytes, the same in every run because the seed is fixed. Each digit
// becomes 'x': otherwise chance could produce a line such as "5", which is a valid wall, and the
// row expecting no walls would fail.
QByteArray garbageWithoutDigits(qsizetype size)
{
    std::mt19937 random(1);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        c = char(random());
        if (c >= '0' && c <= '9')
            c = 'x';
    }
    return bytes;
}

} // namespace

void tst_Faults::initTestCase()
{
    // By default Qt asks the application to quit when its last window closes. The tests open and
    // close windows one after another, so that request could reach a later test's event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

// `bytes` matters only where the situation is "file"; the others put something else, or nothing,
// at the path. Rows with `notFound` expect {77}, the wall the test sets before loading, since a
// refused load leaves the level alone. All other rows expect the old level to be replaced, even
// when the file yields no wall at all.
void tst_Faults::levelFiles_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("notFound"); // the message, the dialog again, the level kept
    QTest::addColumn<std::vector<int>>("walls");

    const std::vector<int> none;
    const std::vector<int> threeCells {4, 21, 400};
    QTest::newRow("folder where the file should be")
            << "folder" << QByteArray() << true << std::vector<int> {77};
    QTest::newRow("missing parent folder")
            << "missing folder" << QByteArray() << true << std::vector<int> {77};
    QTest::newRow("missing file") << "missing" << QByteArray() << true << std::vector<int> {77};
#ifdef Q_OS_UNIX
    QTest::newRow("pipe") << "fifo" << QByteArray() << true << std::vector<int> {77};
    QTest::newRow("link to a pipe")
            << "link to fifo" << QByteArray() << true << std::vector<int> {77};
    QTest::newRow("device") << "device" << QByteArray() << true << std::vector<int> {77};
#endif
    QTest::newRow("0 bytes") << "file" << QByteArray() << false << none;
    QTest::newRow("60 MB of garbage") << "file" << garbageWithoutDigits(60 << 20) << false << none;
    QTest::newRow("1 MB of NUL bytes") << "file" << QByteArray(1 << 20, '\0') << false << none;
    // One number of 10,485,760 digits without a line end. It is far out of range, so it gives no
    // wall, and it raises no message either.
    QTest::newRow("10 MB single line of digits")
            << "file" << QByteArray(10 << 20, '4') << false << none;
    // The overlong first line gives nothing, but reading has to carry on behind it: the 21 after
    // the CR still becomes a wall.
    QTest::newRow("10 MB single line, then a number")
            << "file" << QByteArray(10 << 20, 'x') + "\r21\r\r\n"
            << false << std::vector<int> {21};
    QTest::newRow("CR only") << "file" << QByteArray("4\r21\r400\r\r\n") << false << threeCells;
    QTest::newRow("LF only") << "file" << QByteArray("4\n21\n400\n") << false << threeCells;
    QTest::newRow("CR LF") << "file" << QByteArray("4\r\n21\r\n400\r\n") << false << threeCells;
    // Cells run from 1 to 400, as 400 is accepted in the rows above. Here 0, 401, -4 and 99999 are
    // dropped one by one without ending the load, and 5 remains.
    QTest::newRow("numbers out of range")
            << "file" << QByteArray("0\r401\r-4\r99999\r5\r") << false << std::vector<int> {5};
    // The value exceeds 64 bits. It must be dropped as out of range, not wrapped around or cut
    // down to its last digit, 4.
    QTest::newRow("30 digits") << "file" << QByteArray("100000000000000000000000000004\r") << false
                               << none;
    // As long as the number above, but its value is 4: the value decides, not the count of digits.
    QTest::newRow("30 digits with leading zeros")
            << "file" << QByteArray("000000000000000000000000000004\r") << false
            << std::vector<int> {4};
}

// Loads one file through FileCommands and checks four results: the messages, how often the dialog
// was opened, the walls, and that the folder is as it was before.
void tst_Faults::levelFiles()
{
    QFETCH(QString, situation);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, notFound);
    QFETCH(std::vector<int>, walls);

    CurrentFolder work;
    QVERIFY(work.isValid());
    QString name = work.path() + QStringLiteral("/X.KVR");
    if (situation == "file") {
        QVERIFY(writeFile(name, bytes));
    } else if (situation != "missing") {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        // The obstacle may lie at another path than the one asked for, so the returned path is
        // what gets loaded and what the message has to name.
        name = *obstacle;
    }
    const auto before = stateOf(work.path());
    // Opening a pipe that nobody writes to blocks, so a load that opened one would hang without
    // this.
    testsupport::Watchdog watchdog("loading from a " + situation.toStdString());

    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ScriptedLauncher launcher;
    document::LevelDocument level;
    // Marks the old level. A load that succeeds removes this wall, and one that is refused keeps
    // it.
    level.setWall(77, true);
    editor::FileCommands commands(prompter, level, chooser, launcher);
    // Only one answer is scripted. When the file is refused, the dialog opens a second time, which
    // is why openAsks is then 2.
    chooser.answer({name});
    commands.loadLevel();

    const QList<Prompt> expected =
            notFound ? QList<Prompt> {testsupport::notFound(name)} : QList<Prompt> {};
    QCOMPARE(prompter.prompts, expected);
    QCOMPARE(chooser.openAsks, notFound ? 2 : 1);
    QCOMPARE(testsupport::wallsOf(level.grid()), walls);
    QCOMPARE(stateOf(work.path()), before);
}

// Showing and rewriting have different demands on the file. The list can be shown without an ENDE
// record, but the rewrite needs one and otherwise offers to recreate the file. In a rewrite the
// picked A.KVR replaces the old names; the first record, the names and ENDE end in CR, the trailer
// records in CR LF, and one more CR LF closes the file.
void tst_Faults::levelLists_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listShown");
    QTest::addColumn<QByteArray>("afterFinish"); // empty: the recreate question, answered No

    const QByteArray ten = QByteArray("---LEER---0\r\n").repeated(10);
    QTest::newRow("missing") << "missing" << QByteArray() << ListError << QByteArray();
    QTest::newRow("a folder named DATEN.DAT")
            << "folder" << QByteArray() << ListError << QByteArray();
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe named DATEN.DAT") << "fifo" << QByteArray() << ListError << QByteArray();
    QTest::newRow("a link to a pipe named DATEN.DAT")
            << "link to fifo" << QByteArray() << ListError << QByteArray();
    QTest::newRow("a device named DATEN.DAT")
            << "device" << QByteArray() << ListError << QByteArray();
#endif
    QTest::newRow("0 bytes") << "file" << QByteArray() << ListError << QByteArray();
    // The first record is no level name, so the list is empty, which is not the same as the error
    // text shown for a file of 0 bytes.
    QTest::newRow("only the first record")
            << "file" << QByteArray("NoName\r\n") << "" << QByteArray();
    QTest::newRow("no ENDE") << "file" << QByteArray("NoName\r\na.kvr\r\nb.kvr\r\n")
                             << "1: a.kvr\n2: b.kvr\n"
                             << QByteArray();
    // The first record is taken as it is, even if it reads ENDE; only the second ENDE closes the
    // list. The trailer "x" is kept behind it.
    QTest::newRow("ENDE as first record")
            << "file" << QByteArray("ENDE\r\na.kvr\r\nENDE\r\nx\r\n") << "1: a.kvr\n"
            << QByteArray("ENDE\rA.KVR\rENDE\rx\r\n\r\n");
    QTest::newRow("1,000 trailer records")
            << "file"
            << "NoName\r\na.kvr\r\nENDE\r\n" + QByteArray("t\r\n").repeated(1000) << "1: a.kvr\n"
            << "NoName\rA.KVR\rENDE\r" + QByteArray("t\r\n").repeated(1000) + "\r\n";
    // A comma separates records just as a line end does: "x,y" is read as two records and comes
    // back as two lines.
    QTest::newRow("a record with a comma")
            << "file"
            << "NoName\r\na.kvr\r\nENDE\r\nx,y\r\n" + ten << "1: a.kvr\n"
            << "NoName\rA.KVR\rENDE\rx\r\ny\r\n" + ten + "\r\n";
    const QByteArray huge(10 << 20, 'r');
    QTest::newRow("a 10 MB record in the trailer") << "file"
                                                   << "NoName\r\na.kvr\r\nENDE\r\n" + huge + "\r\n"
                                                   << "1: a.kvr\n"
                                                   << "NoName\rA.KVR\rENDE\r" + huge + "\r\n\r\n";
    // The long name is shown in full but is gone after the rewrite, which lists only A.KVR. With
    // no trailer, the closing CR LF follows directly on the CR after ENDE.
    QTest::newRow("a 10 MB level name") << "file"
                                        << "NoName\r\n" + huge + "\r\nENDE\r\n"
                                        << "1: " + QString(huge) + "\n"
                                        << QByteArray("NoName\rA.KVR\rENDE\r\r\n");
}

void tst_Faults::levelLists()
{
    QFETCH(QString, situation);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listShown);
    QFETCH(QByteArray, afterFinish);

    CurrentFolder work;
    QVERIFY(work.isValid());
    if (situation == "file")
        QVERIFY(writeFile("DATEN.DAT", bytes));
    else if (situation != "missing" && !testsupport::makeObstacle(situation, "DATEN.DAT"))
        QSKIP(testsupport::CannotMakeObstacle);
    QVERIFY(writeFile("A.KVR", "\r\n"));
    const auto before = stateOf(work.path());
    testsupport::Watchdog watchdog("the level list with a " + situation.toStdString());

    LevelListWindows windows;
    QCOMPARE(windows.listShown(), listShown);
    // Merely showing the list must not write anything.
    QCOMPARE(stateOf(work.path()), before);

    // No to the recreate question, so DATEN.DAT has to stay as it was. Rows that can be rewritten
    // never get to that question.
    windows.prompter.answer({false});
    QVERIFY(windows.pickAndFinish("A.KVR"));
    if (afterFinish.isEmpty()) {
        QCOMPARE(windows.prompter.prompts, QList<Prompt> {RecreateQuestion});
        QCOMPARE(stateOf(work.path()), before);
    } else {
        QCOMPARE(windows.prompter.prompts, QList<Prompt> {Saved});
        QCOMPARE(contentsOf("DATEN.DAT"), afterFinish);
        QCOMPARE(QDir().entryList(QDir::Files, QDir::Name), QStringList({"A.KVR", "DATEN.DAT"}));
    }
}

void tst_Faults::levelListBound_data()
{
    QTest::addColumn<QString>("situation"); // "file": `head`, zeros up to `size`, `tail`
    QTest::addColumn<qint64>("size");
    // Whether the list is shown and the rewrite done; else the file counts as one that cannot
    // be read. The list ends at "ENDE": what comes after it is read by the rewrite only.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("rewritten");

    // Zeros are ordinary bytes of a record, so a file of zeros is one endless first record.
    constexpr qint64 Bound = files::MaxLevelListFileSize;
    QTest::newRow("an endless first record: 1 GiB of zeros")
            << "first record" << (qint64(1) << 30) << false << false;
    QTest::newRow("a first record longer than the bound")
            << "first record" << Bound + 1 << false << false;
    // `size` is that of the whole file, head and tail included. This row and the next fix the
    // limit as inclusive: exactly Bound bytes are rewritten, one more is refused, while the list
    // is shown in both cases because it ends long before.
    QTest::newRow("a trailer record up to the bound") << "trailer" << Bound << true << true;
    QTest::newRow("a trailer record 1 byte over the bound")
            << "trailer" << Bound + 1 << true << false;
#ifdef Q_OS_LINUX
    QTest::newRow("a link to a file that never ends") << "endless" << qint64(0) << false << false;
#endif
}

// Builds a file of exactly `size` bytes, or a link to one without end, then shows the list, tries
// the rewrite and checks that both finish in time.
void tst_Faults::levelListBound()
{
    QFETCH(QString, situation);
    QFETCH(qint64, size);
    QFETCH(bool, listed);
    QFETCH(bool, rewritten);

    CurrentFolder work;
    QVERIFY(work.isValid());
    const QByteArray head = situation == "trailer" ? "NoName\r\na.kvr\r\nENDE\r\n" : "";
    const QByteArray tail = situation == "trailer" ? "\r\n" : "";
    if (situation == "endless") {
#ifdef Q_OS_LINUX
        QVERIFY(QFile::link(testsupport::EndlessFile, "DATEN.DAT"));
#endif
    } else {
        QFile file("DATEN.DAT");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // Growing the file fills it with zeros, so none need to be written. In a trailer row the
        // head takes 21 bytes and the tail 2, which leaves size - 23 zeros for the record between
        // them.
        QVERIFY(file.resize(size - tail.size()));
        // resize() leaves the position just behind the head; without this the tail would be
        // written there instead of at the end.
        QVERIFY(file.seek(size - tail.size()));
        QCOMPARE(file.write(tail), qint64(tail.size()));
    }
    QVERIFY(writeFile("A.KVR", "\r\n"));
    const QFileInfo before("DATEN.DAT");

    QElapsedTimer timer;
    timer.start();
    {
        testsupport::Watchdog watchdog("the level list with " + situation.toStdString());
        LevelListWindows windows;
        QCOMPARE(windows.listShown(), listed ? QStringLiteral("1: a.kvr\n") : ListError);
        windows.prompter.answer({false});
        QVERIFY(windows.pickAndFinish("A.KVR"));
        // A file over the bound leads to the recreate question even where its list was shown,
        // because the rewrite has to read the trailer too.
        QCOMPARE(windows.prompter.prompts, QList<Prompt> {rewritten ? Saved : RecreateQuestion});
    }
    // However long the file, each of the two reads stops at the bound: not minutes.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));

    // QDir::System also lists entries that are no regular files, such as devices and pipes, which
    // QDir::Files alone leaves out.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::System, QDir::Name),
             QStringList({"A.KVR", "DATEN.DAT"}));
    if (rewritten) {
        // The zeros of the trailer record come back, as read.
        const QByteArray zeros(size - head.size() - tail.size(), '\0');
        QCOMPARE(contentsOf("DATEN.DAT"), "NoName\rA.KVR\rENDE\r" + zeros + "\r\n\r\n");
    } else {
        const QFileInfo after("DATEN.DAT");
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
    }
}

// Crosses each kind of obstacle with both ways of writing a new DATEN.DAT: eight rows on Unix, two
// elsewhere.
void tst_Faults::levelListWritersRefuseNonFiles_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("writer");

    QList<const char *> situations {"folder"};
#ifdef Q_OS_UNIX
    situations << "fifo"
               << "link to fifo"
               << "device";
#endif
    for (const char *situation : situations) {
        for (const char *writer : {"factory", "recreate"})
            QTest::addRow("%s, %s", writer, situation) << situation << writer;
    }
}

// Puts something that is no regular file in the place of DATEN.DAT and answers Yes to replacing
// it. Both writers have to report an error.
void tst_Faults::levelListWritersRefuseNonFiles()
{
    QFETCH(QString, situation);
    QFETCH(QString, writer);

    CurrentFolder work;
    QVERIFY(work.isValid());
    if (!testsupport::makeObstacle(situation, "DATEN.DAT"))
        QSKIP(testsupport::CannotMakeObstacle);
    QVERIFY(writeFile("A.KVR", "\r\n"));
    const auto before = stateOf(work.path());
    testsupport::Watchdog watchdog("writing DATEN.DAT over a " + situation.toStdString());

    LevelListWindows windows;
    windows.prompter.answer({true});
    if (writer == "factory") {
        windows.settings.show();
        // The button is found by its object name, so renaming it in the settings window makes
        // findChild() return null here.
        windows.settings.findChild<QPushButton *>("Command4")->click();
        QCOMPARE(windows.prompter.prompts, QList<Prompt>({ResetQuestion, ListWriteError}));
    } else {
        // The rewrite cannot read it and offers a new file; Yes, but that cannot replace it.
        QVERIFY(windows.pickAndFinish("A.KVR"));
        QCOMPARE(windows.prompter.prompts, QList<Prompt>({RecreateQuestion, ListWriteError}));
    }
    QCOMPARE(stateOf(work.path()), before);
}

QTEST_MAIN(tst_Faults)
