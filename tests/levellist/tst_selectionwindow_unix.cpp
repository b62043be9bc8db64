// Where only a Unix system can be made to fail: a full disk.
#include "tst_selectionwindow.h"

#include "fulldisk.h"
#include "messages.h"
#include "testfiles.h"

#include <QDir>

using namespace testsupport;

void tst_SelectionWindow::failedRewriteKeepsOldFile()
{
    FullDisk disk(QDir().absoluteFilePath("disk"));
    if (!disk.mounted())
        QSKIP(CannotMountDisk);
    EnteredFolder onDisk("disk");
    QVERIFY(onDisk.isValid());
    QVERIFY(writeFile("DATEN.DAT", Factory));
    QVERIFY(writeFile("A.KVR", "\r\n"));
    QVERIFY(disk.fill());

    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("A.KVR"));
    selection.prompter.answer({false});
    selection.button("Command1")->click();

    // Reading worked and writing did not: the question of a failed save, the old file intact.
    QCOMPARE(selection.prompter.prompts, QList<Prompt> {RecreateQuestion});
    QCOMPARE(contentsOf("DATEN.DAT"), Factory);
    QVERIFY(selection.window.isVisible());
    QCOMPARE(selection.window.pickNumber(), 2);
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"A.KVR", "DATEN.DAT", "filler"}));
}
