// Saving over what only a Unix system has: pipes, devices, files without write permission and a
// full disk; and loading a file without read permission, one that never ends and one that
// would make the reader wait.
#include "tst_filecommands.h"

#include "fulldisk.h"
#include "gridtesting.h"
#include "messages.h"
#include "privileges.h"
#include "watchdog.h"
#ifdef Q_OS_LINUX
#include "endlessfiles.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <optional>

using testsupport::Cancel;
using testsupport::notSaved;
using testsupport::overwriteQuestion;
using testsupport::Prompt;

// Each test puts an awkward file or folder where RAUM.KVR belongs, queues the answers of the
// scripted chooser and prompter, runs one command and then compares the recorded prompts with the
// expected ones. Saves must leave the old file's bytes alone; loads must leave the edited grid
// alone. The data functions pass situations as plain strings, which the shared helpers turn into
// real files.
void tst_FileCommands::failedSaveOverUnixFilesKeepsOldFile_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "read-only"
                                    << "Die Datei ist schreibgeschützt.";
    QTest::newRow("folder without write permission") << "read-only folder"
                                                     << "Zugriff verweigert.";
    QTest::newRow("pipe of that name") << "fifo"
                                       << "Das ist keine gewöhnliche Datei.";
    QTest::newRow("device of that name") << "device"
                                         << "Das ist keine gewöhnliche Datei.";
}

void tst_FileCommands::failedSaveOverUnixFilesKeepsOldFile()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    // Has to be constructed before the check and outlive it, since it governs how file permissions
    // act on this process.
    testsupport::ObeyFilePermissions permissions;
    checkFailedSave(situation, reason);
    // The folder needs its write permission back before anything in it can be removed. A QVERIFY
    // that fails inside the helper returns only from the helper, so this still runs.
    if (situation == "read-only folder")
        QFile::setPermissions(at("."), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_FileCommands::fullDiskKeepsOldFile()
{
    testsupport::FullDisk disk(at("disk"));
    if (!disk.mounted())
        QSKIP(testsupport::CannotMountDisk);
    const QString name = at("disk/RAUM.KVR");
    // The old file must be written before the disk is filled, while there is still room for it.
    QVERIFY(testsupport::writeFile(name, SavedLevel));
    QVERIFY(disk.fill());

    Commands c;
    // In the format of SavedLevel, cells 4 to 400 take 6×2 + 90×3 + 301×4 = 1,486 bytes, and the
    // closing line end adds 2.
    c.document.FillAll(); // 1,488 bytes, more than is left
    c.chooser.answer({name});
    c.prompter.answer({true});
    c.commands.saveLevel();

    QCOMPARE(c.prompter.prompts,
             QList<Prompt>({overwriteQuestion(name), notSaved(name, "Der Datenträger ist voll.")}));
    QCOMPARE(contentsOf(name), SavedLevel);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would fail
    // the comparison.
    QCOMPARE(QDir(at("disk")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"filler", "RAUM.KVR"}));
}

void tst_FileCommands::unreadableFileKeepsLevel()
{
    testsupport::ObeyFilePermissions permissions;
    // A process with root's power could read the file despite its mode, and the load would
    // succeed.
    if (!permissions.holds())
        QSKIP("root here cannot give up its power over file permissions");
    QVERIFY(testsupport::writeFile("RAUM.KVR", SavedLevel));
    QVERIFY(QFile::setPermissions("RAUM.KVR", QFileDevice::WriteOwner));
    Commands c;
    c.edit(testsupport::gridWith({10}));
    // The second answer ends the loop: the failed load asks for a name again and gets Cancel.
    c.chooser.answer({at("RAUM.KVR"), Cancel});

    c.commands.loadLevel();

    // The file is there, so it is not "not found": it could not be read, and the dialog comes
    // again with the level being edited kept.
    QCOMPARE(c.prompter.prompts, QList<Prompt>({testsupport::notRead(at("RAUM.KVR"))}));
    QCOMPARE(c.chooser.openAsks, 2);
    QVERIFY(c.grid() == testsupport::gridWith({10}));
    // edit() zeroed the counter, so even a load that cleared the level and then restored it would
    // show here.
    QCOMPARE(c.redraws, 0);
}

void tst_FileCommands::loadNeverWaits_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // "too long" or "not read"

#ifdef Q_OS_LINUX
    QTest::newRow("link to a file that never ends") << "endless"
                                                    << "too long";
    // On Linux, a conflicting open of a leased file blocks until the lease is given up or broken,
    // unless it is opened non-blocking.
    QTest::newRow("file whose open would wait for a lease") << "leased"
                                                            << "not read";
    QTest::newRow("link to a file whose read would wait") << "kernel messages"
                                                          << "not read";
#endif
}

void tst_FileCommands::loadNeverWaits()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);

    const QString name = at("RAUM.KVR");
    // Declared in the test's own scope so that a lease put here is still held while the level
    // loads.
    std::optional<testsupport::HeldLease> lease;
    QString skip;
    if (!testsupport::makeWaitingFile(situation, name, SavedLevel, lease, skip)) {
        // A situation that could not be made must come with a reason to skip; without one the test
        // fails and names the situation.
        QVERIFY2(!skip.isEmpty(), qPrintable(situation));
        QSKIP(qPrintable(skip));
    }
    Commands c;
    c.edit(testsupport::gridWith({10}));
    c.chooser.answer({name, Cancel});

    QElapsedTimer timer;
    timer.start();
    {
        // The inner block limits the watchdog to the load itself. The elapsed time checked at the
        // end can only judge a load that returns.
        testsupport::Watchdog watchdog("loading a " + situation.toStdString(),
                                       std::chrono::seconds(10));
        c.commands.loadLevel();
    }

    QCOMPARE(c.prompter.prompts,
             QList<Prompt>({message == "too long" ? testsupport::tooLong(name)
                                                  : testsupport::notRead(name)}));
    QCOMPARE(c.chooser.openAsks, 2);
    QVERIFY(c.grid() == testsupport::gridWith({10}));
    QCOMPARE(c.redraws, 0);
    // 64 MiB at most, whatever the file: a fraction of a second, not minutes.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}
