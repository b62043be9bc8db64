/*
 * Runs one save or load through FileCommands per data row and compares the whole text of the
 * message it raises, so that the path inside it appears in the system's own notation. A scripted
 * chooser stands in for the file dialog and hands over the full path with forward slashes, while a
 * scripted prompter records what the user would see. Each row gets a fresh folder from init(),
 * holding Ordner/RAUM.KVR, which cleanup() drops again.
 */
#include "filecommands.h"
#include "leveldocument.h"
#include "levelgrid.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QDir>
#include <QTest>

#include <memory>

using testsupport::Cancel;
using testsupport::Prompt;
using testsupport::ScriptedChooser;
using testsupport::ScriptedLauncher;
using testsupport::ScriptedPrompter;

namespace {

/** The name as users of this system write it: with backslashes on Windows. */
QString asUsersWriteIt(QString name)
{
#ifdef Q_OS_WIN
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    return name;
}

} // namespace

class tst_ShownNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messagesShowNamesAsUsersWriteThem_data();
    void messagesShowNamesAsUsersWriteThem();

private:
    std::unique_ptr<testsupport::CurrentFolder> mFolder;
};

void tst_ShownNames::init()
{
    mFolder = std::make_unique<testsupport::CurrentFolder>();
    QVERIFY(mFolder->isValid());
    QVERIFY(QDir(mFolder->path()).mkdir("Ordner"));
    // The overwrite question depends on this file being there. Ordner/FEHLT.KVR and the folder
    // Fehlt are deliberately not made, as the other rows need them absent.
    QVERIFY(testsupport::writeFile(QDir(mFolder->path()).filePath("Ordner/RAUM.KVR"), "4\r\r\n"));
}

void tst_ShownNames::cleanup()
{
    mFolder.reset();
}

void tst_ShownNames::messagesShowNamesAsUsersWriteThem_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("overwrite question")
            << true << "Ordner/RAUM.KVR"
            << "Die Datei "
            << " ist bereits vorhanden. Wollen sie diese Datei überschreiben?";
    QTest::newRow("not saved") << true << "Fehlt/NEU.KVR"
                               << "Die Datei "
                               << " konnte nicht gespeichert werden.\nDer Ordner existiert nicht.";
    QTest::newRow("not found") << false << "Ordner/FEHLT.KVR"
                               << "Die Datei "
                               << " wurde nicht gefunden. Wählen sie bitte eine andere aus.";
#ifndef Q_OS_WIN
    // Here a backslash is a character of a name like any other.
    QTest::newRow("backslash in a name")
            << false << "Ordner/A\\B.KVR"
            << "Die Datei "
            << " wurde nicht gefunden. Wählen sie bitte eine andere aus.";
#endif
}

void tst_ShownNames::messagesShowNamesAsUsersWriteThem()
{
    QFETCH(bool, saving);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // As the file dialog returns names: in full, with forward slashes on every system.
    const QString returned = QDir(mFolder->path()).filePath(name);
    ScriptedPrompter prompter;
    // Declines the overwrite question, so RAUM.KVR is not replaced.
    prompter.answer({false});
    ScriptedChooser chooser;
    // After a "not found" message the open dialog comes again; Cancel ends that second round.
    chooser.answer({returned, Cancel});
    ScriptedLauncher launcher;
    document::LevelDocument level;
    editor::FileCommands commands(prompter, level, chooser, launcher);
    saving ? commands.saveLevel() : commands.loadLevel();

    // QCOMPARE leaves the function on a mismatch, so first() below is not reached with an empty
    // list.
    QCOMPARE(prompter.prompts.size(), 1);
    QCOMPARE(prompter.prompts.first().text, before + asUsersWriteIt(returned) + after);
#ifdef Q_OS_WIN
    QVERIFY(!prompter.prompts.first().text.contains(QLatin1Char('/')));
#else
    // Compares with the untouched path, independently of asUsersWriteIt(): a backslash in A\B.KVR
    // has to come through as it is.
    QCOMPARE(prompter.prompts.first().text, before + returned + after);
#endif
}

QTEST_GUILESS_MAIN(tst_ShownNames)
#include "tst_shownnames.moc"
