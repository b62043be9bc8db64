/*
 * Saves, loads and starts new levels with scripted choosers and prompters in place of real
 * dialogs, then compares the prompts, the number of asks, the files and the grid with what a table
 * row expects. Commands calls the file commands directly; the cases about the menu, the picture
 * and the new command go through a whole editor window, Editor. Answers have to be queued before
 * the command is called, because it runs to its end within that call. Each row works in a fresh
 * folder that is the current one meanwhile, so relative names and entries() refer to it, while
 * at() gives the full names a chooser returns.
 */
#include "tst_filecommands.h"

#include "editorwindow.h"
#include "filechooser.h"
#include "filecommands.h"
#include "gridview.h"
#include "launcher.h"
#include "readlimits.h"
#include "levelfile.h"
#include "editorfixture.h"
#include "gridtesting.h"
#include "messages.h"
#include "obstacles.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <optional>
#include <vector>

using testsupport::Cancel;
using testsupport::NewQuestion;
using testsupport::notFound;
using testsupport::notSaved;
using testsupport::overwriteQuestion;
using testsupport::Prompt;
using testsupport::StartFailedEnd;
using testsupport::StartFailedEndQuestion;
using testsupport::StartFailedQuestion;
using testsupport::WrongExtension;

namespace {

using Editor = testsupport::EditorFixture;

/** The folder each test starts in, made afresh for it; known before, for the tables. */
QString gWorkFolder;

} // namespace

// Only joins the text and does not look at the disk, so the tables can use it: Qt Test calls a
// _data function before init() has made the folder.
QString at(const QString &name)
{
    return gWorkFolder + QLatin1Char('/') + name;
}

QStringList entries()
{
    // Reads the current folder, so it is the work folder only between init() and cleanup(). Hidden
    // entries count too, which lets a comparison with the whole list notice a leftover temporary
    // file. The order by name matches the sorted lists the tests expect.
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name);
}

void tst_FileCommands::initTestCase()
{
    // Editor windows come and go during the tests. Without this, Qt would ask the application to
    // quit when the last visible one closes, with later rows still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mBase.isValid());
    // Links in the path of the temporary folder are resolved, so that expected names do not differ
    // from those the system reports. The last part is added afterwards because canonicalPath()
    // returns an empty string for a folder that does not exist yet.
    gWorkFolder = QDir(mBase.path()).canonicalPath() + QStringLiteral("/work");
}

void tst_FileCommands::init()
{
    // The folder was removed after the row before, so it has to be made again before it can be
    // entered.
    QVERIFY(QDir().mkpath(gWorkFolder));
    mInWork = std::make_unique<testsupport::EnteredFolder>(gWorkFolder);
    QVERIFY(mInWork->isValid());
}

void tst_FileCommands::cleanup()
{
    // The folder must stop being the current one before it is removed: Windows does not delete the
    // current folder of a process.
    mInWork.reset();
    QVERIFY(QDir(gWorkFolder).removeRecursively());
}

void tst_FileCommands::cancelAtFirstTry_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("Speichern") << true;
    QTest::newRow("Laden") << false;
}

void tst_FileCommands::cancelAtFirstTry()
{
    QFETCH(bool, saving);
    // A valid level with a wall the grid lacks, 7: a load despite the cancel would show in the
    // grid, and a save would show in these bytes.
    QVERIFY(testsupport::writeFile("RAUM.KVR", "7\r\r\n"));
    Commands c;
    c.edit(testsupport::gridWith({4, 21}));
    c.chooser.answer({Cancel});

    saving ? c.commands.saveLevel() : c.commands.loadLevel();

    // The sum serves both rows: one dialog for either command, and no second one after the cancel.
    QCOMPARE(c.chooser.saveAsks + c.chooser.openAsks, 1);
    QCOMPARE(c.chooser.unscripted, 0);
    QCOMPARE(c.prompter.prompts, QList<Prompt>());
    QVERIFY(c.grid() == testsupport::gridWith({4, 21}));
    QCOMPARE(c.redraws, 0);
    QCOMPARE(entries(), QStringList({"RAUM.KVR"}));
    QCOMPARE(contentsOf("RAUM.KVR"), QByteArray("7\r\r\n"));
}

void tst_FileCommands::saveWritesLevel()
{
    Commands c;
    // The walls are given out of order on purpose of the comparison below: 400, 4, 21 must give
    // the same file and the same grid as 4, 21, 400.
    c.edit(testsupport::gridWith({400, 4, 21}));
    c.chooser.answer({at("RAUM.KVR")});

    c.commands.saveLevel();

    QCOMPARE(c.chooser.saveAsks, 1);
    QCOMPARE(c.prompter.prompts, QList<Prompt>());
    QCOMPARE(entries(), QStringList({"RAUM.KVR"}));
    QCOMPARE(contentsOf("RAUM.KVR"), SavedLevel);
    QVERIFY(c.grid() == testsupport::gridWith({4, 21, 400}));
}

void tst_FileCommands::saveLoops_data()
{
    // Files there before, names the dialog returns, answers to the questions; then the
    // messages shown, how often the dialog was asked, and the files afterwards.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<Prompt>>("prompts");
    QTest::addColumn<int>("asks");
    QTest::addColumn<QStringList>("saved");

    // For the last column: no file gets the new level, and those that existed keep their old
    // bytes.
    const QStringList none;
    QTest::newRow("overwrite No asks again, then cancel")
            << QStringList({"ALT.KVR"}) << QStringList({at("ALT.KVR"), Cancel})
            << QList<bool>({false}) << QList<Prompt>({overwriteQuestion(at("ALT.KVR"))}) << 2
            << none;
    QTest::newRow("overwrite No, then another name")
            << QStringList({"ALT.KVR"}) << QStringList({at("ALT.KVR"), at("NEU.KVR")})
            << QList<bool>({false}) << QList<Prompt>({overwriteQuestion(at("ALT.KVR"))}) << 2
            << QStringList({"NEU.KVR"});
    // ALT.KVR stands in both lists, as existing and as saved, so the test expects one file of that
    // name with the new content.
    QTest::newRow("overwrite Yes replaces")
            << QStringList({"ALT.KVR"}) << QStringList({at("ALT.KVR")}) << QList<bool>({true})
            << QList<Prompt>({overwriteQuestion(at("ALT.KVR"))}) << 1 << QStringList({"ALT.KVR"});
    // Fixes the order of the checks: the overwrite question comes before the look at the
    // extension. A Yes must therefore not touch the file yet; alt.kvr still holds its old bytes at
    // the end.
    QTest::newRow("overwrite Yes, then the extension is refused")
            << QStringList({"alt.kvr"}) << QStringList({at("alt.kvr"), Cancel})
            << QList<bool>({true})
            << QList<Prompt>({overwriteQuestion(at("alt.kvr")), WrongExtension}) << 2 << none;
    QTest::newRow("lower-case .kvr refused, then .KVR")
            << none << QStringList({at("raum.kvr"), at("RAUM.KVR")}) << QList<bool>()
            << QList<Prompt>({WrongExtension}) << 2 << QStringList({"RAUM.KVR"});
    QTest::newRow("mixed-case .Kvr refused")
            << none << QStringList({at("raum.Kvr"), Cancel}) << QList<bool>()
            << QList<Prompt>({WrongExtension}) << 2 << none;
    QTest::newRow("no extension refused")
            << none << QStringList({at("level"), Cancel}) << QList<bool>()
            << QList<Prompt>({WrongExtension}) << 2 << none;
    // The name ends in the right three letters, so a check that left out the point would accept
    // it.
    QTest::newRow("KVR without the point refused")
            << none << QStringList({at("levelKVR"), Cancel}) << QList<bool>()
            << QList<Prompt>({WrongExtension}) << 2 << none;
    // Both patterns end in .KVR and would pass the extension check, so they have to be caught as
    // patterns. Two of them and one real name make three asks.
    QTest::newRow("pattern names ask again without a message")
            << none << QStringList({at("*.KVR"), at("RAUM?.KVR"), at("RAUM.KVR")}) << QList<bool>()
            << QList<Prompt>() << 3 << QStringList({"RAUM.KVR"});
#ifdef Q_OS_WIN
    // Windows takes no < or > in a name; an entity is markup as well.
    const QString markup = "&lt;b&gt;x.KVR";
#else
    const QString markup = "<b>x.KVR";
#endif
    // The prompt must carry the name letter for letter, neither escaped nor stripped of what looks
    // like a tag. The file exists so that the overwrite question, which quotes the name, comes up.
    QTest::newRow("markup in a name is shown as it is")
            << QStringList({markup}) << QStringList({at(markup), Cancel}) << QList<bool>({false})
            << QList<Prompt>({overwriteQuestion(at(markup))}) << 2 << none;
}

void tst_FileCommands::saveLoops()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<Prompt>, prompts);
    QFETCH(int, asks);
    QFETCH(QStringList, saved);

    // Differs from SavedLevel, so the content tells which files the command wrote.
    const QByteArray old("old level");
    for (const QString &name : existing)
        QVERIFY(testsupport::writeFile(name, old));
    Commands c;
    c.edit(testsupport::gridWith({4, 21, 400}));
    c.chooser.answer(names);
    for (bool yes : answers)
        c.prompter.answer({yes});

    c.commands.saveLevel();

    QCOMPARE(c.prompter.prompts, prompts);
    // The list of prompts alone would not show an answer that was queued but not taken.
    QVERIFY(c.prompter.scriptUsedUp());
    QCOMPARE(c.chooser.saveAsks, asks);
    QCOMPARE(c.chooser.unscripted, 0);
    // For "overwrite No, then another name" this gives ALT.KVR and NEU.KVR; for "overwrite Yes
    // replaces" it gives ALT.KVR twice, hence the removal of duplicates. Sorting brings the list
    // into the order of entries().
    QStringList expected = existing + saved;
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(entries(), expected);
    // A name in both lists must have the new content: being saved outweighs having existed.
    for (const QString &name : expected)
        QCOMPARE(contentsOf(name), saved.contains(name) ? SavedLevel : old);
}

void tst_FileCommands::failedSaveKeepsOldFile_data()
{
    // The situation is a key, not a text for display: checkFailedSave() compares it with fixed
    // strings and passes it to makeObstacle(), so a new spelling has to be changed there as well.
    // The reason is the sentence expected in the message.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder of that name") << "folder"
                                         << "Dort liegt ein Ordner.";
    QTest::newRow("missing folder") << "missing folder"
                                    << "Der Ordner existiert nicht.";
    QTest::newRow("name too long") << "long name"
                                   << "Der Name ist zu lang.";
}

void tst_FileCommands::failedSaveKeepsOldFile()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    checkFailedSave(situation, reason);
}

// Puts an obstacle where the level should go, saves once and expects a single failure message with
// `reason`, and the same entries as before. It takes its values as parameters instead of fetching
// them, so it does not depend on the columns of one table.
void tst_FileCommands::checkFailedSave(const QString &situation, const QString &reason)
{
    Commands c;
    // No file system takes a name of 300 letters.
    const std::optional<QString> name = situation == "long name"
            ? std::make_optional(at(QString(296, 'L') + ".KVR"))
            : testsupport::makeObstacle(situation, at("RAUM.KVR"));
    // Not every system can make each obstacle, and a row without its obstacle would test nothing.
    if (!name)
        QSKIP(testsupport::CannotMakeObstacle);
    if (situation != "missing folder")
        c.prompter.answer({true}); // something of that name is there: overwrite it
    // Taken after the obstacle is made, so that the obstacle itself does not count as a change.
    const QStringList before = entries();
    const QFileInfo what(at("RAUM.KVR"));
    c.document.FillAll();
    c.chooser.answer({*name});

    {
        // The inner block ends the watchdog as soon as the command returns, so it times the save
        // and not the checks after it.
        testsupport::Watchdog watchdog("saving over a " + situation.toStdString());
        c.commands.saveLevel();
    }

    // One message, and the command ends: no second dialog.
    const bool nothingThere = situation == "missing folder" || situation == "long name";
    // A folder called RAUM.KVR brings the overwrite question and then the failure, two prompts.
    // With a missing folder or a name that is too long there is nothing to overwrite, so the
    // failure is the only one.
    QCOMPARE(c.prompter.prompts.size(), nothingThere ? 1 : 2);
    QCOMPARE(c.prompter.prompts.constLast(), notSaved(*name, reason));
    QCOMPARE(c.chooser.saveAsks, 1);
    QCOMPARE(c.chooser.unscripted, 0);
    QCOMPARE(entries(), before);
    // Equal entries would not show that the folder was emptied or replaced by another, so the file
    // inside it is read as well.
    if (situation == "folder")
        QCOMPARE(contentsOf("RAUM.KVR/kept"), QByteArray("kept"));
    if (situation == "read-only")
        QCOMPARE(contentsOf("RAUM.KVR"), QByteArray("kept"));
    // Still what it was: no regular file took the place of the pipe or the device.
    QCOMPARE(QFileInfo(at("RAUM.KVR")).isFile(), what.isFile());
}

void tst_FileCommands::loadReadsLevel()
{
    // The numbers are out of order and end with an empty line; the order in the file makes no
    // difference to the grid.
    QVERIFY(testsupport::writeFile("RAUM.KVR", "400\r4\r21\r\r\n"));
    Commands c;
    // Walls the file does not name: if loading only added walls, 2 and 10 would still be there
    // afterwards.
    c.edit(testsupport::gridWith({2, 10}));
    c.chooser.answer({at("RAUM.KVR")});

    c.commands.loadLevel();

    QCOMPARE(c.chooser.openAsks, 1);
    QCOMPARE(c.prompter.prompts, QList<Prompt>());
    // Emptied first, start cells too, then read.
    QVERIFY(c.grid() == testsupport::gridWith({4, 21, 400}));
    QCOMPARE(c.redraws, 1);
    QCOMPARE(contentsOf("RAUM.KVR"), QByteArray("400\r4\r21\r\r\n"));
}

void tst_FileCommands::loadLoops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<Prompt>>("prompts");
    QTest::addColumn<int>("asks");
    QTest::addColumn<bool>("loaded");

    // The folder holds RAUM.KVR (walls 4, 21, 400), raum.kvr, level, the folder ORDNER.KVR and,
    // on Unix systems, the pipe PIPE.KVR.
    QTest::newRow("missing file, then cancel")
            << QStringList({at("FEHLT.KVR"), Cancel}) << QList<Prompt>({notFound(at("FEHLT.KVR"))})
            << 2 << false;
    QTest::newRow("missing file, then one that is there")
            << QStringList({at("FEHLT.KVR"), at("RAUM.KVR")})
            << QList<Prompt>({notFound(at("FEHLT.KVR"))}) << 2 << true;
    // This name is wrong in both ways, missing and in lower case, and the single message expected
    // shows which check comes first.
    QTest::newRow("missing is told before a wrong extension")
            << QStringList({at("fehlt.kvr"), Cancel}) << QList<Prompt>({notFound(at("fehlt.kvr"))})
            << 2 << false;
    QTest::newRow("lower-case .kvr refused") << QStringList({at("raum.kvr"), Cancel})
                                             << QList<Prompt>({WrongExtension}) << 2 << false;
    QTest::newRow("no extension refused")
            << QStringList({at("level"), Cancel}) << QList<Prompt>({WrongExtension}) << 2 << false;
    // The extension is right, so only the check for a regular file can refuse it, and the message
    // is the one for a missing file.
    QTest::newRow("a folder is no level file")
            << QStringList({at("ORDNER.KVR"), Cancel})
            << QList<Prompt>({notFound(at("ORDNER.KVR"))}) << 2 << false;
#ifdef Q_OS_UNIX
    // Opening a pipe to read can block until somebody writes to it, so it has to be refused before
    // it is opened.
    QTest::newRow("a pipe is no level file")
            << QStringList({at("PIPE.KVR"), Cancel}) << QList<Prompt>({notFound(at("PIPE.KVR"))})
            << 2 << false;
#endif
    // R?UM.KVR would match the RAUM.KVR in the folder, yet it must not be resolved to it: the
    // chooser is asked a third time.
    QTest::newRow("pattern names ask again without a message")
            << QStringList({at("*.KVR"), at("R?UM.KVR"), at("RAUM.KVR")}) << QList<Prompt>() << 3
            << true;
    QTest::newRow("markup in a name is shown as it is")
            << QStringList({at("<i>x.KVR"), Cancel}) << QList<Prompt>({notFound(at("<i>x.KVR"))})
            << 2 << false;
}

void tst_FileCommands::loadLoops()
{
    QFETCH(QStringList, names);
    QFETCH(QList<Prompt>, prompts);
    QFETCH(int, asks);
    QFETCH(bool, loaded);

    QVERIFY(testsupport::writeFile("RAUM.KVR", SavedLevel));
    // Where the file system ignores case, this writes RAUM.KVR once more. Both get the same bytes,
    // so the rows that load it still hold.
    QVERIFY(testsupport::writeFile("raum.kvr", SavedLevel));
    QVERIFY(testsupport::writeFile("level", SavedLevel));
    QVERIFY(testsupport::makeObstacle("folder", "ORDNER.KVR"));
#ifdef Q_OS_UNIX
    QVERIFY(testsupport::makeObstacle("fifo", "PIPE.KVR"));
#endif
    Commands c;
    c.edit(testsupport::gridWith({2, 10}));
    c.chooser.answer(names);

    {
        testsupport::Watchdog watchdog("loading");
        c.commands.loadLevel();
    }

    QCOMPARE(c.prompter.prompts, prompts);
    QCOMPARE(c.chooser.openAsks, asks);
    QCOMPARE(c.chooser.unscripted, 0);
    // After refusals and a cancel the level from before, 2 and 10, must be complete: nothing may
    // be emptied until a file is accepted.
    QVERIFY(c.grid()
            == (loaded ? testsupport::gridWith({4, 21, 400}) : testsupport::gridWith({2, 10})));
    QCOMPARE(c.redraws, loaded ? 1 : 0);
}

void tst_FileCommands::loadThenSaveUnderSameName()
{
    QVERIFY(testsupport::writeFile("RAUM.KVR", "400\n4\n")); // line ends of another program
    Commands c;
    // One queue serves both commands: the load takes the first name, the save the second.
    c.chooser.answer({at("RAUM.KVR"), at("RAUM.KVR")});
    c.prompter.answer({true});

    c.commands.loadLevel();
    c.document.setWall(21, true);
    c.commands.saveLevel();

    QCOMPARE(c.prompter.prompts, QList<Prompt>({overwriteQuestion(at("RAUM.KVR"))}));
    QCOMPARE(entries(), QStringList({"RAUM.KVR"}));
    // Walls 400 and 4 from the file plus 21 set here give the saved level, with the program's own
    // line ends in place of the ones read.
    QCOMPARE(contentsOf("RAUM.KVR"), SavedLevel);
}

void tst_FileCommands::loadingEmptyFileShowsEmptyField()
{
    QVERIFY(testsupport::writeFile("LEER.KVR", QByteArray()));
    Editor editor;
    editor.window.document().FillAll();
    // Cell 2 gets a wall of its own as it is one of those that show green in an empty field; the
    // last check looks at it again.
    editor.window.document().setWall(2, true);
    editor.chooser.answer({at("LEER.KVR")});

    editor.action("laden")->trigger();

    QCOMPARE(editor.prompter.prompts, QList<Prompt>());
    QCOMPARE(editor.window.grid().wallCount(), 0);
    const QImage picture = editor.window.centralWidget()->grab().toImage();
    // Each comparison adds 0 or 1, so these count the cells whose centre has that colour.
    int green = 0;
    int grey = 0;
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= 20; ++column) {
            const QRgb colour = picture.pixel(editor::cellRect(row, column).center());
            green += colour == qRgb(0, 255, 0);
            grey += colour == qRgb(192, 192, 192);
        }
    }
    // 3 and 397 make up all 20 × 20 = 400 cells, so none is left in another colour, although the
    // grid reports no walls at all.
    QCOMPARE(green, 3);
    QCOMPARE(grey, 397);
    QCOMPARE(picture.pixel(editor::cellRect(1, 2).center()), qRgb(0, 255, 0));
}

void tst_FileCommands::loadReadsUpToTheBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("tail"); // the file's last bytes; zeros before, up to `size`
    QTest::addColumn<bool>("loaded");     // else refused as too long, the level kept

    // Zeros are no numbers, so the walls are the file's first cell, 5, and what the tail names.
    constexpr qint64 Bound = files::MaxLevelFileSize;
    // The table steps across the bound byte by byte: Bound - 1 and Bound load, Bound + 1 and more
    // do not.
    QTest::newRow("1 byte short of 64 MiB") << Bound - 1 << QByteArray("\r77\r") << true;
    // Nothing follows the 77, so the end of the file must close a number just as a line end does.
    QTest::newRow("64 MiB, the last cell at the very end") << Bound << QByteArray("\r77") << true;
    // The three bytes of the tail begin at Bound - 2, so the last 7 lies beyond the bound. A
    // reader that simply stopped there would take 7 for the wall; the file has to be refused
    // instead.
    QTest::newRow("64 MiB and 1 byte") << Bound + 1 << QByteArray("\r77") << false;
    // The five bytes of the tail begin at Bound - 3: the 77 ends exactly at the bound and only the
    // line end lies beyond. The size decides, not whether a number would be cut, so this is
    // refused too.
    QTest::newRow("64 MiB and 1 byte, a CR LF beyond the bound")
            << Bound + 2 << QByteArray("\r77\r\n") << false;
    QTest::newRow("1 GiB") << (qint64(1) << 30) << QByteArray("\r77\r") << false;
}

void tst_FileCommands::loadReadsUpToTheBound()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, tail);
    QFETCH(bool, loaded);

    // Sparse: the zeros take no room on the disk and are read from memory.
    {
        // The block closes the file, and so writes out what is buffered, before its size is
        // checked and the command reads it.
        QFile file("GROSS.KVR");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("5\r"), qint64(2));
        // Growing the file fills the gap with zeros. For a size of 64 MiB and a tail of 3 bytes it
        // is 67108861 bytes long here, and the tail brings it to 67108864.
        QVERIFY(file.resize(size - tail.size()));
        QVERIFY(file.seek(size - tail.size()));
        QCOMPARE(file.write(tail), qint64(tail.size()));
    }
    QCOMPARE(QFileInfo("GROSS.KVR").size(), size);
    Commands c;
    c.edit(testsupport::gridWith({2, 10}));
    // Only a refused file leads to a second ask, which takes the Cancel; after a successful load
    // it stays unused.
    c.chooser.answer({at("GROSS.KVR"), Cancel});

    {
        testsupport::Watchdog watchdog("loading a file of " + std::to_string(size) + " bytes");
        c.commands.loadLevel();
    }

    QCOMPARE(c.prompter.prompts,
             loaded ? QList<Prompt>() : QList<Prompt>({testsupport::tooLong(at("GROSS.KVR"))}));
    QCOMPARE(c.chooser.openAsks, loaded ? 1 : 2);
    // The 5 stands at the very start and the 77 at the very end, so finding both shows that the
    // file was read from end to end.
    QCOMPARE(testsupport::wallsOf(c.grid()),
             loaded ? std::vector<int>({5, 77}) : std::vector<int>({2, 10}));
    QCOMPARE(c.redraws, loaded ? 1 : 0);
}

void tst_FileCommands::menuRunsCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Speichern") << "speicher" << QKeySequence("Ctrl+S");
    QTest::newRow("Laden") << "laden" << QKeySequence("Ctrl+L");
    QTest::newRow("Neu") << "neu" << QKeySequence("Ctrl+N");
}

void tst_FileCommands::menuRunsCommands()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);

    // Every action is run twice, from the menu and by its keys, each time in a new Editor so that
    // the counts start at 0.
    for (bool byKey : {false, true}) {
        Editor editor;
        if (byKey) {
            editor.window.show();
            editor.window.activateWindow();
            // Shortcuts work only in the active window, and activation takes its time; keys sent
            // earlier would be lost.
            QVERIFY(QTest::qWaitForWindowActive(&editor.window));
            QTest::keySequence(&editor.window, keys);
        } else {
            editor.action(action.toLatin1().constData())->trigger();
        }
        QCOMPARE(editor.chooser.saveAsks, action == "speicher" ? 1 : 0);
        QCOMPARE(editor.chooser.openAsks, action == "laden" ? 1 : 0);
        QCOMPARE(editor.prompter.prompts,
                 action == "neu" ? QList<Prompt>({NewQuestion}) : QList<Prompt>());
        // No answers are queued here, so even the new command, which does ask its question, must
        // not start another copy.
        QCOMPARE(editor.launcher.starts, 0);
        QVERIFY(entries().isEmpty());
    }
}

void tst_FileCommands::newCommand_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QList<Prompt>>("prompts");
    QTest::addColumn<int>("launches");
    QTest::addColumn<bool>("ends");

    // Whether a start would succeed does not matter in this row, as the launcher is not reached.
    QTest::newRow("No: nothing happens")
            << QList<bool>({false}) << true << QList<Prompt>({NewQuestion}) << 0 << false;
    QTest::newRow("started: this copy ends at once")
            << QList<bool>({true}) << true << QList<Prompt>({NewQuestion}) << 1 << true;
    // Two answers for three prompts: the last one is a plain message that takes no answer.
    QTest::newRow("start failed, Yes: message, then the end")
            << QList<bool>({true, true}) << false
            << QList<Prompt>({NewQuestion, StartFailedQuestion, StartFailedEnd}) << 1 << true;
    QTest::newRow("start failed, No, Yes: the end")
            << QList<bool>({true, false, true}) << false
            << QList<Prompt>({NewQuestion, StartFailedQuestion, StartFailedEndQuestion}) << 1
            << true;
    // The one launch also shows that a No does not try the start again.
    QTest::newRow("start failed, No, No: back to the level")
            << QList<bool>({true, false, false}) << false
            << QList<Prompt>({NewQuestion, StartFailedQuestion, StartFailedEndQuestion}) << 1
            << false;
}

void tst_FileCommands::newCommand()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, starts);
    QFETCH(QList<Prompt>, prompts);
    QFETCH(int, launches);
    QFETCH(bool, ends);

    Editor editor;
    // A wall to recognise the level by: the last checks expect it unchanged, whether the program
    // ends or not.
    editor.window.document().setWall(21, true);
    editor.launcher.succeeds = starts;
    for (bool yes : answers)
        editor.prompter.answer({yes});

    editor.action("neu")->trigger();

    QCOMPARE(editor.prompter.prompts, prompts);
    QVERIFY(editor.prompter.scriptUsedUp());
    QCOMPARE(editor.launcher.starts, launches);
    // The ending is counted rather than carried out, so the test program lives on and can check
    // the grid afterwards.
    QCOMPARE(editor.endings, ends ? 1 : 0);
    QVERIFY(editor.window.grid() == testsupport::gridWith({21}));
    // The new command does not offer to save the level first; neither file dialog may open.
    QCOMPARE(editor.chooser.saveAsks + editor.chooser.openAsks, 0);
}

// Makes the QApplication that the editor windows need, then runs the slots: initTestCase() once,
// init() and cleanup() around each row.
QTEST_MAIN(tst_FileCommands)
