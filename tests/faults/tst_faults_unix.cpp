// Where only a Unix system can be made to fail: a level list without read permission, and a full
// disk under every writer.
#include "tst_faults.h"

#include "filecommands.h"
#include "leveldocument.h"
#include "levelgrid.h"
#include "fulldisk.h"
#include "messages.h"
#include "privileges.h"
#include "scriptedfilechooser.h"
#include "testfiles.h"
#include "windowsdisk.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

using testsupport::contentsOf;
using testsupport::CurrentFolder;
using testsupport::ListError;
using testsupport::ListWriteError;
using testsupport::Prompt;
using testsupport::RecreateQuestion;
using testsupport::ResetQuestion;
using testsupport::ScriptedChooser;
using testsupport::ScriptedLauncher;
using testsupport::ScriptedPrompter;
using testsupport::writeFile;

namespace {

/**
 * "Speichern" of a full field over the file `name`, "Ja" to the overwrite question: the prompts
 * it showed.
 */
QList<Prompt> saveFullLevelOver(const QString &name)
{
    // The chooser supplies the file name and the prompter the one "Ja". Both answers are queued
    // before saveLevel(), which uses them up while it runs. A message shown after the question
    // needs no answer but is still recorded, so callers tell success from failure by the prompts
    // returned.
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ScriptedLauncher launcher;
    document::LevelDocument level;
    level.FillAll();
    editor::FileCommands commands(prompter, level, chooser, launcher);
    chooser.answer({name});
    prompter.answer({true});
    commands.saveLevel();
    return prompter.prompts;
}

} // namespace

void tst_Faults::unreadableLevelList()
{
    // Root reads a file whatever its permission bits say, so the case means nothing unless that
    // power is given up for the whole test.
    testsupport::ObeyFilePermissions permissions;
    if (!permissions.holds())
        QSKIP("root here cannot give up its power over file permissions");
    CurrentFolder work;
    QVERIFY(work.isValid());
    // Known contents, so that the last comparison shows whether anything was written despite the
    // "Nein".
    QVERIFY(writeFile("DATEN.DAT", testsupport::Factory));
    QVERIFY(QFile::setPermissions("DATEN.DAT", QFileDevice::WriteOwner));
    QVERIFY(writeFile("A.KVR", "\r\n"));

    LevelListWindows windows;
    QCOMPARE(windows.listShown(), ListError);
    // The "Nein" is for the question whether to create the list anew. pickAndFinish() still
    // returns true, since it reports only that the name was listed, not that the choice was saved.
    windows.prompter.answer({false});
    QVERIFY(windows.pickAndFinish("A.KVR"));
    QCOMPARE(windows.prompter.prompts, QList<Prompt> {RecreateQuestion});
    // contentsOf() has to read the file, so the owner gets read permission back first.
    QVERIFY(QFile::setPermissions("DATEN.DAT", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(contentsOf("DATEN.DAT"), testsupport::Factory);
}

void tst_Faults::fullDiskLevelSave()
{
    CurrentFolder work;
    QVERIFY(work.isValid());
    testsupport::FullDisk disk(work.path() + QStringLiteral("/disk"));
    if (!disk.mounted())
        QSKIP(testsupport::CannotMountDisk);
    const QString name = work.path() + QStringLiteral("/disk/RAUM.KVR");
    // The old level must be written before fill(), while there is still room for it.
    QVERIFY(writeFile(name, "4\r\r\n"));
    QVERIFY(disk.fill());
    const auto before = stateOf(work.path());

    const QList<Prompt> prompts = saveFullLevelOver(name);
    // The overwrite question and then the failure message. A wrong count ends the test here, so
    // last() is not reached with an empty list.
    QCOMPARE(prompts.size(), 2);
    QCOMPARE(prompts.last(), testsupport::notSaved(name, "Der Datenträger ist voll."));
    // A changed level alters its digest and a leftover file adds an entry, so this one comparison
    // catches both.
    QCOMPARE(stateOf(work.path()), before);
}

void tst_Faults::fullDiskLevelListWriters_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QList<Prompt>>("prompts");

    // The long record after ENDE has to be carried over by a rewrite, so the new file needs more
    // than 3000 bytes on the full disk.
    const QByteArray readable = "NoName\r\na.kvr\r\nENDE\r\n" + QByteArray(3000, 'x') + "\r\n";
    QTest::newRow("factory reset")
            << "factory" << readable << QList<Prompt> {ResetQuestion, ListWriteError};
    // "Nein" ends the matter, so no write error follows. In the next row "Ja" starts another
    // write, which fails as well and adds ListWriteError.
    QTest::newRow("rewrite") << "rewrite" << readable << QList<Prompt> {RecreateQuestion};
    QTest::newRow("recreate") << "recreate" << QByteArray("NoName\r\nno end\r\n")
                              << QList<Prompt> {RecreateQuestion, ListWriteError};
}

void tst_Faults::fullDiskLevelListWriters()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, old);
    QFETCH(QList<Prompt>, prompts);

    CurrentFolder work;
    QVERIFY(work.isValid());
    testsupport::FullDisk disk(work.path() + QStringLiteral("/disk"));
    if (!disk.mounted())
        QSKIP(testsupport::CannotMountDisk);
    // The windows look for DATEN.DAT in the current folder, so that folder has to be on the disk.
    // Declared after the disk, this object is destroyed before it.
    testsupport::EnteredFolder onDisk(work.path() + QStringLiteral("/disk"));
    QVERIFY(onDisk.isValid());
    QVERIFY(writeFile("DATEN.DAT", old));
    QVERIFY(writeFile("A.KVR", "\r\n"));
    QVERIFY(disk.fill());
    // Taken after fill(), so that whatever fills the disk belongs to the expected state.
    const auto before = stateOf(work.path());

    LevelListWindows windows;
    if (writer == "factory") {
        windows.prompter.answer({true});
        windows.settings.show();
        windows.settings.findChild<QPushButton *>("Command4")->click();
    } else {
        // The rewrite fails and offers a new file: No for the rewrite, Yes for the recreate.
        windows.prompter.answer({writer == "recreate"});
        QVERIFY(windows.pickAndFinish("A.KVR"));
    }
    QCOMPARE(windows.prompter.prompts, prompts);
    QCOMPARE(stateOf(work.path()), before);
}

void tst_Faults::windowsDiskThroughTheWindows_data()
{
    QTest::addColumn<QString>("system");
    // Where saving over a file failed even for root: FAT through FUSE; and NTFS.
    QTest::newRow("FAT") << "vfat";
    QTest::newRow("NTFS") << "ntfs";
}

void tst_Faults::windowsDiskThroughTheWindows()
{
    QFETCH(QString, system);
    CurrentFolder work;
    QVERIFY(work.isValid());
    const testsupport::WindowsDisk disk(work.path(), system, "fuse", "shared", false);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    testsupport::EnteredFolder onDisk(disk.path());
    QVERIFY(onDisk.isValid());
    QVERIFY(writeFile("DATEN.DAT", "NoName\r\nraum1.kvr\r\nENDE\r\n"));
    QVERIFY(writeFile("A.KVR", "\r\n"));

    // "Originaleinstellungen wiederherstellen", then a new choice with "Fertig".
    LevelListWindows windows;
    windows.prompter.answer({true});
    windows.settings.show();
    windows.settings.findChild<QPushButton *>("Command4")->click();
    // The list now ends with ResetDone, so finding Saved last further down proves that the second
    // write reported its own success.
    QCOMPARE(windows.prompter.prompts, QList<Prompt>({ResetQuestion, testsupport::ResetDone}));
    QCOMPARE(contentsOf("DATEN.DAT"), testsupport::Factory);
    QVERIFY(windows.pickAndFinish("A.KVR"));
    QCOMPARE(windows.prompter.prompts.last(), testsupport::Saved);
    // The rewrite ends these three records with a lone CR. Only the start is compared, because
    // records after ENDE are carried over from the factory file.
    QVERIFY(contentsOf("DATEN.DAT").startsWith("NoName\rA.KVR\rENDE\r"));

    // "Speichern" over the level.
    const QString level = disk.path() + "/A.KVR";
    // The question alone, with no failure message behind it, means the save succeeded.
    QCOMPARE(saveFullLevelOver(level), QList<Prompt> {testsupport::overwriteQuestion(level)});
    // A.KVR held 2 bytes before, so the size shows that the full field replaced it.
    QCOMPARE(contentsOf("A.KVR").size(), 1488);
    // Hidden entries are included because replaceFile() gives its temporary file a name starting
    // with a dot. entryList() sorts by name, which fixes the order expected here.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"A.KVR", "DATEN.DAT"}));
}
