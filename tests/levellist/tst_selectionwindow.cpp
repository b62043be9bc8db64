/*
 * Drives the level selection window as a user would, by keys, clicks and buttons, and checks the
 * labels, the prompts and the bytes of DATEN.DAT. init() puts three small levels in a new folder;
 * a test then prepares DATEN.DAT, shows the window, picks names and leaves by "Fertig" or another
 * way. Files have to be written before show(), because that is when the list is read. The scripted
 * prompter records each message and gives the prepared answers. The pick number is always one
 * ahead of the names picked, so it starts at 1 and hint(n) belongs to n - 1 picks.
 */
#include "tst_selectionwindow.h"

#include "selectionwindow.h"
#include "buttonkeys.h"
#include "messages.h"
#include "obstacles.h"
#include "testfiles.h"
#include "scriptedprompter.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>

using namespace testsupport;
using testsupport::Prompt;
using testsupport::ScriptedPrompter;

namespace {

// A level whose name is markup. Windows takes no < or > in a name; an entity is markup as well.
#ifdef Q_OS_WIN
const QString MarkupName = "&lt;b&gt;x.KVR";
#else
const QString MarkupName = "<b>x.KVR";
#endif

} // namespace

void tst_SelectionWindow::initTestCase()
{
    // The tests close and hide windows over and over; without this the last one to go would ask
    // the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_SelectionWindow::init()
{
    mFolder = std::make_unique<CurrentFolder>();
    QVERIFY(mFolder->isValid());
    // Three entries in a known order, which the tests of keys and picks rely on.
    for (const char *name : {"A.KVR", "B.KVR", "C.KVR"})
        QVERIFY(writeFile(name, "4\r\r\n"));
}

void tst_SelectionWindow::cleanup()
{
    mFolder.reset();
}

void tst_SelectionWindow::windowDesign()
{
    Selection selection;
    QCOMPARE(selection.window.objectName(), QString("Form3"));
    QCOMPARE(selection.window.windowTitle(), QString("Ändern"));
    QCOMPARE(selection.window.size(), QSize(271, 423));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(selection.window.minimumSize(), selection.window.maximumSize());
    const Qt::WindowFlags flags = selection.window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QVERIFY(selection.show());
    // The place is that of the client area, whatever frame a window manager adds.
    if (QGuiApplication::platformName() != "wayland")
        QCOMPARE(selection.window.geometry().topLeft(), QPoint(191, 140));
    // No name is picked yet; the number is that of the pick to come.
    QCOMPARE(selection.window.pickNumber(), 1);
}

void tst_SelectionWindow::controlsDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");

    QTest::newRow("Label1") << "Label1" << QString() << QRect(136, 8, 129, 329);
    // Label2 carries the hint for the first pick, while Label1, which lists the picked names,
    // starts out empty.
    QTest::newRow("Label2") << "Label2" << hint(1) << QRect(8, 344, 257, 33);
    QTest::newRow("Fertig") << "Command1"
                            << "Fertig" << QRect(8, 384, 121, 33);
    QTest::newRow("Abbrechen") << "Command2"
                               << "Abbrechen" << QRect(144, 384, 121, 33);
}

void tst_SelectionWindow::controlsDesign()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);

    Selection selection;
    QCOMPARE(selection.files()->geometry(), QRect(8, 8, 113, 329));
    QWidget *control = selection.window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->frameShape(), QFrame::Box);
        // Label1 shows file names, which may look like markup; plain text format keeps Qt from
        // rendering them as such.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
    } else {
        // Whatever is not a label is taken for a push button, so a new row has to name one or the
        // other.
        auto *button = qobject_cast<QPushButton *>(control);
        QCOMPARE(button->text(), text);
        // In a dialog, an autoDefault button can be pressed by Enter from another widget, but
        // Enter in the list is meant to pick a name.
        QVERIFY(!button->autoDefault());
    }
}

void tst_SelectionWindow::tabOrder()
{
    Selection selection;
    QVERIFY(selection.show());
    // Focus arrives only once the window is active, which may take a few rounds of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), selection.files());
    QStringList order;
    // Three steps for three controls: the last one has to come back to the list, which closes the
    // circle.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"Command1", "Command2", "File1"}));
}

void tst_SelectionWindow::keysPressFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Crosses each key with both buttons, so that a key added to ButtonKeys is tried on saving and
    // on cancelling.
    for (const testsupport::ButtonKey &key : testsupport::ButtonKeys) {
        QTest::addRow("Fertig, %s", key.name) << "Command1" << key.key << key.modifiers;
        QTest::addRow("Abbrechen, %s", key.name) << "Command2" << key.key << key.modifiers;
    }
}

void tst_SelectionWindow::keysPressFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(writeFile("DATEN.DAT", Factory));
    Selection selection;
    QVERIFY(selection.show());
    // With a name picked, the two buttons have different effects: "Fertig" writes it to the file,
    // "Abbrechen" drops it.
    QVERIFY(selection.pick("B.KVR"));
    selection.button(qPrintable(button))->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), selection.button(qPrintable(button)));

    // Through the window, as the keyboard's keys come.
    QTest::keyClick(selection.window.windowHandle(), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));

    // Both buttons end the visit, so the window is reset either way; only the prompts and the file
    // tell them apart.
    QVERIFY(selection.isReset());
    if (button == "Command1") {
        QCOMPARE(selection.prompter.prompts, QList<Prompt> {Saved});
        QCOMPARE(contentsOf("DATEN.DAT"), "NoName\rB.KVR\rENDE\r" + TenEmptySlots + "\r\n");
    } else {
        QVERIFY(selection.prompter.prompts.isEmpty());
        QCOMPARE(contentsOf("DATEN.DAT"), Factory);
    }
}

void tst_SelectionWindow::downKeys_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("selected");

    QTest::newRow("first Down selects the first entry") << 1 << "A.KVR";
    QTest::newRow("second Down the second") << 2 << "B.KVR";
    QTest::newRow("third Down the third") << 3 << "C.KVR";
    // Four presses on three entries: the selection neither wraps round to A.KVR nor gets lost.
    QTest::newRow("Down past the last stays there") << 4 << "C.KVR";
}

void tst_SelectionWindow::downKeys()
{
    QFETCH(int, downs);
    QFETCH(QString, selected);

    Selection selection;
    QVERIFY(selection.show());
    QTRY_COMPARE(QApplication::focusWidget(), selection.files());
    // Nothing is selected at first, so the first Down has to select A.KVR instead of stepping past
    // it to B.KVR.
    QVERIFY(selection.files()->selectedItems().isEmpty());
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(selection.window.windowHandle(), Qt::Key_Down);
    const QList<QListWidgetItem *> items = selection.files()->selectedItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), selected);
    // The current and the selected entry must agree, or Enter could act on a different one than
    // the list highlights.
    QCOMPARE(selection.files()->currentItem(), items.first());

    // Enter picks what the keys selected.
    QTest::keyClick(selection.window.windowHandle(), Qt::Key_Return);
    QCOMPARE(selection.picked()->text(), selected + "\n");
    QVERIFY(selection.prompter.prompts.isEmpty());
}

void tst_SelectionWindow::listsLevelFiles()
{
    // Clears away the files from init(), so that the expected list below holds just the names
    // under test.
    for (const char *name : {"A.KVR", "B.KVR", "C.KVR"})
        QVERIFY(QFile::remove(name));
    // Five of these nine are offered. notes.txt has the wrong ending, a,b.KVR contains a comma,
    // which separates records in DATEN.DAT, " lead.KVR" starts with a space, and Windows-1252 has
    // no Ł or ź for Łódź.KVR. The ending counts in any case, as raum2.kvr and Mixed.Kvr show.
    const QStringList names = {"RAUM1.KVR", "raum2.kvr", "Mixed.Kvr", "notes.txt", "a,b.KVR",
                               " lead.KVR", "Łódź.KVR",  "Ä.KVR",     MarkupName};
    for (const QString &name : names)
        QVERIFY(writeFile(name, "\r\n"));
    // A folder with a fitting name must not be listed either.
    QVERIFY(QDir().mkdir("DIR.KVR"));

    Selection selection;
    QVERIFY(selection.show());
    // Names DATEN.DAT could not hold, or not give back unchanged, are not offered.
    QCOMPARE(selection.listed(),
             QStringList({MarkupName, "Mixed.Kvr", "RAUM1.KVR", "raum2.kvr", "Ä.KVR"}));
    QVERIFY(selection.files()->selectedItems().isEmpty());
}

// The same window object is shown twice, with one file added and one removed in between; a list
// filled only once would still offer B.KVR.
void tst_SelectionWindow::listReadAfreshAtEachVisit()
{
    Selection selection;
    QVERIFY(selection.show());
    QCOMPARE(selection.listed(), QStringList({"A.KVR", "B.KVR", "C.KVR"}));
    selection.button("Command2")->click();

    QVERIFY(writeFile("NEU.KVR", "\r\n"));
    QVERIFY(QFile::remove("B.KVR"));
    QVERIFY(selection.show());
    QCOMPARE(selection.listed(), QStringList({"A.KVR", "C.KVR", "NEU.KVR"}));
}

void tst_SelectionWindow::listKeepsFolderOfFirstVisit()
{
    Selection selection;
    QVERIFY(selection.show());
    selection.button("Command2")->click();

    // DATEN.DAT is always the one of the current folder; the list stays with the first one.
    QVERIFY(QDir().mkdir("other"));
    // Changes the current folder for the rest of the test; the relative names below now refer to
    // "other".
    EnteredFolder other("other");
    QVERIFY(other.isValid());
    QVERIFY(writeFile("OTHER.KVR", "\r\n"));
    QVERIFY(writeFile("DATEN.DAT", Factory));
    QVERIFY(selection.show());
    // OTHER.KVR lies in the current folder and is still missing from the list, which keeps showing
    // the first folder.
    QCOMPARE(selection.listed(), QStringList({"A.KVR", "B.KVR", "C.KVR"}));
    QVERIFY(selection.pick("C.KVR"));
    selection.button("Command1")->click();
    QCOMPARE(contentsOf("DATEN.DAT"), "NoName\rC.KVR\rENDE\r" + TenEmptySlots + "\r\n");
    // The save went to the DATEN.DAT of the current folder and created none in the folder the list
    // comes from.
    QVERIFY(!QFile::exists("../DATEN.DAT"));
}

void tst_SelectionWindow::picksInOrder_data()
{
    QTest::addColumn<PickBy>("by");
    QTest::newRow("double click") << PickBy::DoubleClick;
    QTest::newRow("Return") << PickBy::Return;
    QTest::newRow("keypad Enter") << PickBy::KeypadEnter;
}

void tst_SelectionWindow::picksInOrder()
{
    QFETCH(PickBy, by);

    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("B.KVR", by));
    QCOMPARE(selection.picked()->text(), QString("B.KVR\n"));
    QCOMPARE(selection.hint()->text(), hint(2));
    // Picking B.KVR a second time is allowed: names are appended in the order of picking, and
    // duplicates stay.
    QVERIFY(selection.pick("A.KVR", by));
    QVERIFY(selection.pick("B.KVR", by));
    QCOMPARE(selection.picked()->text(), QString("B.KVR\nA.KVR\nB.KVR\n"));
    QCOMPARE(selection.hint()->text(), hint(4));
    // Three picks made, so the next one is number 4.
    QCOMPARE(selection.window.pickNumber(), 4);
    // Each key or double click picked once and did nothing else.
    QVERIFY(selection.prompter.prompts.isEmpty());
    QVERIFY(selection.window.isVisible());
    QCOMPARE(QApplication::focusWidget(), selection.files());
}

void tst_SelectionWindow::enterWithoutSelectionDoesNothing()
{
    Selection selection;
    QVERIFY(selection.show());
    QTRY_COMPARE(QApplication::focusWidget(), selection.files());
    // The list has a current row on focus, but nothing is selected.
    QVERIFY(selection.files()->selectedItems().isEmpty());
    // Both Enter keys must go by the selection. Going by the current row would pick a name the
    // user never chose.
    QTest::keyClick(selection.files(), Qt::Key_Return);
    QTest::keyClick(selection.files(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(selection.window.pickNumber(), 1);
    QCOMPARE(selection.picked()->text(), QString());
    QVERIFY(selection.prompter.prompts.isEmpty());
    QVERIFY(selection.window.isVisible());
}

void tst_SelectionWindow::doubleClickOnEmptyAreaDoesNothing()
{
    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("A.KVR"));
    QCOMPARE(selection.files()->selectedItems().size(), 1); // a selection that stays

    // Five pixels above the lower edge of the viewport; three entries do not reach that far, which
    // the next line confirms.
    const QPoint below(10, selection.files()->viewport()->height() - 5);
    QVERIFY(!selection.files()->itemAt(below));
    doubleClick(selection.files()->viewport(), below);
    // A.KVR is still selected, so a double click that went by the selection instead of the place
    // clicked would list it twice.
    QCOMPARE(selection.picked()->text(), QString("A.KVR\n"));
    QCOMPARE(selection.window.pickNumber(), 2);
}

void tst_SelectionWindow::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Abbrechen") << "Abbrechen";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close";
}

void tst_SelectionWindow::waysOut()
{
    // Each way out starts with the focus somewhere else: moved to "Abbrechen" by the click, left
    // on the list, or set on "Fertig". The check of the next visit thus covers bringing it back to
    // the list.
    QFETCH(QString, way);

    QVERIFY(writeFile("DATEN.DAT", Factory));
    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("A.KVR"));
    // Two picks made in different ways leave names, a selection and a count behind, all of which
    // the way out has to clear.
    QVERIFY(selection.pick("B.KVR", PickBy::Return));
    if (way == "Abbrechen") {
        QTest::mouseClick(selection.button("Command2"), Qt::LeftButton); // takes the focus
    } else if (way == "Esc") {
        QCOMPARE(QApplication::focusWidget(), selection.files());
        QTest::keyClick(selection.files(), Qt::Key_Escape);
    } else {
        selection.button("Command1")->setFocus();
        QVERIFY(!selection.window.close()); // refused: the window stays loaded
    }
    QVERIFY(selection.isReset());
    QVERIFY(selection.prompter.prompts.isEmpty());
    // Leaving like this drops the picks without asking and leaves DATEN.DAT byte for byte as it
    // was.
    QCOMPARE(contentsOf("DATEN.DAT"), Factory);

    // The next visit starts empty, with the focus on the list.
    selection.settings.hide();
    // (Without a window manager, X11 does not activate a window shown again; so this looks at
    // the window's own focus, which it gets once active.)
    QVERIFY(selection.show());
    QCOMPARE(selection.window.focusWidget(), selection.files());
    QVERIFY(selection.files()->selectedItems().isEmpty());
    QCOMPARE(selection.picked()->text(), QString());
}

void tst_SelectionWindow::finishWithNothingPicked_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("no DATEN.DAT") << false;
    QTest::newRow("factory file") << true;
}

void tst_SelectionWindow::finishWithNothingPicked()
{
    QFETCH(bool, exists);
    if (exists)
        QVERIFY(writeFile("DATEN.DAT", Factory));

    Selection selection;
    QVERIFY(selection.show());
    selection.button("Command1")->click();
    // Finishing without a pick only brings a message: no file is created, an existing one is not
    // changed, and the window stays open.
    QCOMPARE(selection.prompter.prompts, QList<Prompt> {NothingPicked});
    QCOMPARE(QFile::exists("DATEN.DAT"), exists);
    if (exists)
        QCOMPARE(contentsOf("DATEN.DAT"), Factory);
    QVERIFY(selection.window.isVisible());
    QVERIFY(!selection.settings.isVisible());
}

void tst_SelectionWindow::finishRewrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("after");

    // The records between the first one and ENDE are replaced by the picks; the first record and
    // what follows ENDE are kept.
    QTest::newRow("factory file, two picks")
            << Factory << QStringList({"A.KVR", "B.KVR"}) << "A.KVR\nB.KVR\n"
            << "NoName\rA.KVR\rB.KVR\rENDE\r" + TenEmptySlots + "\r\n";
    // The old entry x.kvr gives way to three equal names. After ENDE, "t1,t2" is read as two
    // records and written back as two lines, t1 and t2, followed by an empty one.
    QTest::newRow("same file three times")
            << QByteArray("Spieler\rx.kvr\rENDE\rt1,t2\r")
            << QStringList({"C.KVR", "C.KVR", "C.KVR"}) << "C.KVR\nC.KVR\nC.KVR\n"
            << QByteArray("Spieler\rC.KVR\rC.KVR\rC.KVR\rENDE\rt1\r\nt2\r\n\r\n");
    // In Windows-1252, Ä is the byte C4 and € the byte 80. The label shows the same names as text,
    // with the markup left as typed.
    QTest::newRow("names written in Windows-1252, shown as text")
            << QByteArray("N\rENDE\r") << QStringList({"Ä€.KVR", MarkupName})
            << "Ä€.KVR\n" + MarkupName + "\n"
            << "N\r\xc4\x80.KVR\r" + MarkupName.toLatin1() + "\rENDE\r\r\n";
}

void tst_SelectionWindow::finishRewrites()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, picks);
    QFETCH(QString, shown);
    QFETCH(QByteArray, after);

    QVERIFY(writeFile("DATEN.DAT", before));
    // Written before show(), as the list could not offer these names otherwise.
    QVERIFY(writeFile("Ä€.KVR", "\r\n"));
    QVERIFY(writeFile(MarkupName, "\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    for (const QString &name : picks)
        QVERIFY(selection.pick(name));
    QCOMPARE(selection.picked()->text(), shown);

    bool visibleAtMessage = false;
    // Runs while the message is up, the only moment at which the order of message and closing can
    // be observed.
    selection.prompter.setOnPrompt(
            [&](const Prompt &) { visibleAtMessage = selection.window.isVisible(); });
    selection.button("Command1")->click();
    QCOMPARE(selection.prompter.prompts, QList<Prompt> {Saved});
    QVERIFY(visibleAtMessage); // the window goes only once the message is closed
    QCOMPARE(contentsOf("DATEN.DAT"), after);
    QVERIFY(selection.isReset());
}

void tst_SelectionWindow::nineteenthPickSaves()
{
    QVERIFY(writeFile("DATEN.DAT", Factory));
    Selection selection;
    QVERIFY(selection.show());
    // Odd picks take A.KVR and even ones B.KVR, which gives nine pairs; each third pick uses
    // Return, so both ways of picking count towards the limit.
    for (int i = 1; i <= 18; ++i)
        QVERIFY(selection.pick(i % 2 ? "A.KVR" : "B.KVR",
                               i % 3 ? PickBy::DoubleClick : PickBy::Return));
    // The last state before the automatic save: 18 names picked, no prompt so far and the file
    // untouched.
    QCOMPARE(selection.hint()->text(), hint(19));
    QVERIFY(selection.prompter.prompts.isEmpty());
    QCOMPARE(contentsOf("DATEN.DAT"), Factory);

    // The 19th pick saves by itself, with the same message, file layout and reset as pressing
    // "Fertig".
    QVERIFY(selection.pick("C.KVR"));
    QCOMPARE(selection.prompter.prompts, QList<Prompt> {Saved});
    QVERIFY(selection.isReset());
    QCOMPARE(contentsOf("DATEN.DAT"),
             "NoName\r" + QByteArray("A.KVR\rB.KVR\r").repeated(9) + "C.KVR\rENDE\r" + TenEmptySlots
                     + "\r\n");
}

void tst_SelectionWindow::failedAutomaticSaveKeepsCounting()
{
    const QByteArray broken = "NoName\rA.KVR\r"; // no "ENDE"
    QVERIFY(writeFile("DATEN.DAT", broken));
    Selection selection;
    QVERIFY(selection.show());
    // The answer No, prepared in advance for the question that the automatic save will raise.
    selection.prompter.answer({false});
    // The 19th pick starts the save, which finds no ENDE and asks whether to recreate the file.
    // After No the window stays open, all 19 names are kept and the count moves on to 20.
    for (int i = 1; i <= 19; ++i)
        QVERIFY(selection.pick("A.KVR"));
    QCOMPARE(selection.prompter.prompts, QList<Prompt> {RecreateQuestion});
    QVERIFY(selection.window.isVisible());
    QCOMPARE(selection.window.pickNumber(), 20);
    QCOMPARE(selection.hint()->text(), hint(20));
    QCOMPARE(contentsOf("DATEN.DAT"), broken);

    // Picks 20 and 21 go past the point of the automatic save, which is not tried again; from here
    // on only "Fertig" saves.
    QVERIFY(selection.pick("B.KVR"));
    QVERIFY(selection.pick("C.KVR", PickBy::Return));
    QCOMPARE(selection.hint()->text(), hint(22));
    QCOMPARE(selection.prompter.prompts.size(), 1); // no second automatic save
    QCOMPARE(selection.picked()->text(), QString("A.KVR\n").repeated(19) + "B.KVR\nC.KVR\n");

    // Once the file is sound again, "Fertig" saves all 21 names.
    QVERIFY(writeFile("DATEN.DAT", Factory));
    selection.button("Command1")->click();
    // The list of prompts goes on growing, so the earlier question is still at its front.
    QCOMPARE(selection.prompter.prompts, QList<Prompt>({RecreateQuestion, Saved}));
    QCOMPARE(contentsOf("DATEN.DAT"),
             "NoName\r" + QByteArray("A.KVR\r").repeated(19) + "B.KVR\rC.KVR\rENDE\r"
                     + TenEmptySlots + "\r\n");
    QVERIFY(selection.isReset());
}

void tst_SelectionWindow::recreate_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("yes");

    // A missing file, an empty one and one without ENDE all lead to the same question; the rows
    // vary the state of the file and the answer.
    QTest::newRow("no DATEN.DAT, Yes") << false << QByteArray() << true;
    QTest::newRow("no DATEN.DAT, No") << false << QByteArray() << false;
    QTest::newRow("zero bytes, Yes") << true << QByteArray() << true;
    QTest::newRow("first record only, Yes") << true << QByteArray("NoName\r\n") << true;
    QTest::newRow("no ENDE, Yes") << true << QByteArray("Spieler\rA.KVR\rB.KVR\r\n") << true;
    QTest::newRow("no ENDE, No") << true << QByteArray("Spieler\rA.KVR\rB.KVR\r\n") << false;
}

void tst_SelectionWindow::recreate()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(bool, yes);

    if (exists)
        QVERIFY(writeFile("DATEN.DAT", before));
    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("B.KVR"));
    QVERIFY(selection.pick("A.KVR"));
    selection.prompter.answer({yes});
    selection.button("Command1")->click();

    if (yes) {
        QCOMPARE(selection.prompter.prompts, QList<Prompt>({RecreateQuestion, Recreated}));
        // The expected contents depend on the picks alone, in the order picked: neither the first
        // record "Spieler" nor the old entries survive recreation.
        QCOMPARE(contentsOf("DATEN.DAT"), recreated("B.KVR\rA.KVR\r"));
        QVERIFY(selection.isReset());
    } else {
        QCOMPARE(selection.prompter.prompts, QList<Prompt> {RecreateQuestion});
        // Checked apart from the contents, because a missing file and an empty one both compare
        // equal to empty bytes below.
        QCOMPARE(QFile::exists("DATEN.DAT"), exists);
        QCOMPARE(contentsOf("DATEN.DAT"), before);
        QVERIFY(selection.window.isVisible());
        // After No, nothing is lost: names, hint and number are as before the button, so the user
        // can go on picking or try again.
        QCOMPARE(selection.picked()->text(), QString("B.KVR\nA.KVR\n"));
        QCOMPARE(selection.hint()->text(), hint(3));
        QCOMPARE(selection.window.pickNumber(), 3);
    }
}

void tst_SelectionWindow::failedRecreateKeepsPicks()
{
    // A folder in the place of DATEN.DAT can neither be read nor replaced as a file, so even the
    // answer Yes ends in a write error.
    QVERIFY(makeObstacle("folder", "DATEN.DAT"));
    Selection selection;
    QVERIFY(selection.show());
    QVERIFY(selection.pick("C.KVR"));
    selection.prompter.answer({true});
    selection.button("Command1")->click();
    QCOMPARE(selection.prompter.prompts, QList<Prompt>({RecreateQuestion, ListWriteError}));
    QVERIFY(selection.window.isVisible());
    QCOMPARE(selection.picked()->text(), QString("C.KVR\n"));
    QCOMPARE(selection.window.pickNumber(), 2);
    // The failed attempt must not have removed the folder or anything in it.
    QCOMPARE(contentsOf("DATEN.DAT/kept"), QByteArray("kept"));

    // With the way free, the same picks are saved.
    QVERIFY(QDir("DATEN.DAT").removeRecursively());
    // The first answer has been used up, so the second question needs one of its own.
    selection.prompter.answer({true});
    selection.button("Command1")->click();
    // Skips the two prompts of the failed attempt, which are still on record.
    QCOMPARE(selection.prompter.prompts.mid(2), QList<Prompt>({RecreateQuestion, Recreated}));
    QCOMPARE(contentsOf("DATEN.DAT"), recreated("C.KVR\r"));
    QVERIFY(selection.isReset());
}

QTEST_MAIN(tst_SelectionWindow)
