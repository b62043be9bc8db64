#include "editorwindow.h"
#include "settingswindow.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "tst_selectionwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

using namespace testsupport;

namespace {

/** What a screen reader is told, as Qt passes it on to the platform's bridge. */
struct Heard
{
    /** The texts of the notifications shown, in order. */
    QStringList announcements;
    /** Text changes of objects whose interface has a text interface, which the bridge passes on. */
    QStringList textChanges;
};

Heard gHeard;

void record(QAccessibleEvent *event)
{
    QAccessibleInterface *interface = event->accessibleInterface();
    if (!interface)
        return;
    switch (event->type()) {
    case QAccessible::ObjectShow:
        if (interface->role() == QAccessible::Notification)
            gHeard.announcements << interface->text(QAccessible::Name);
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        if (interface->textInterface())
            gHeard.textChanges << event->object()->objectName();
        break;
    default:
        break;
    }
}

QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

/** Why Qt sends no events here, or nothing when it does. */
QString noEvents()
{
    if (QAccessible::isActive())
        return {};
    return QStringLiteral("Qt sends its events only while assistive technology listens (on "
                          "Linux: the _atspi run)");
}

} // namespace

/**
 * What the windows tell assistive technology beyond what they show: what the hidden text box is
 * for, the list of files and each pick in it, the settings window's list. Runs offscreen and once
 * more on the accessibility bus, where Qt sends its events to screen readers.
 */
class tst_AccessibleTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textBoxTellsItsPurpose();
    void textBoxEchoesNothing();

    void fileListIsNamed();
    void picksAreAnnounced_data();
    void picksAreAnnounced();

    void settingsListReadAsOneText_data();
    void settingsListReadAsOneText();
    void rereadListIsAnnounced();

private:
    std::unique_ptr<CurrentFolder> mFolder;
};

void tst_AccessibleTexts::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installUpdateHandler(record);
    if (qEnvironmentVariableIsSet("ZIZORAVIR_ACCESSIBILITY_BUS"))
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
}

void tst_AccessibleTexts::init()
{
    gHeard = {};
    mFolder = std::make_unique<CurrentFolder>();
    QVERIFY(mFolder->isValid());
    for (const char *name : {"A.KVR", "B.KVR", "C.KVR"})
        QVERIFY(writeFile(name, "4\r\r\n"));
}

void tst_AccessibleTexts::cleanup()
{
    mFolder.reset();
}

void tst_AccessibleTexts::textBoxTellsItsPurpose()
{
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ScriptedLauncher launcher;
    editor::EditorWindow window(prompter, chooser, launcher);
    window.load();
    auto *box = window.findChild<QLineEdit *>("Text1");
    QVERIFY(box);
    QAccessibleInterface *interface = accessibleOf(box);
    QVERIFY(interface);
    QCOMPARE(interface->role(), QAccessible::EditableText);
    QCOMPARE(interface->text(QAccessible::Name), QString("Esc beendet das Programm"));
    QCOMPARE(interface->text(QAccessible::Description),
             QString("Esc fragt, ob das Programm beendet werden soll. Tab führt zu den Knöpfen "
                     "unter dem Spielfeld."));
    QVERIFY(interface->state().focusable);
    QVERIFY(interface->state().editable);
    // Its own text, "Text1", is nobody's business.
    QCOMPARE(box->text(), QString("Text1"));
    QCOMPARE(interface->text(QAccessible::Value), QString());
    QVERIFY(!interface->textInterface());
    QVERIFY(!interface->editableTextInterface());
}

void tst_AccessibleTexts::textBoxEchoesNothing()
{
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ScriptedLauncher launcher;
    editor::EditorWindow window(prompter, chooser, launcher);
    window.load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.findChild<QLineEdit *>("Text1");
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(box, "geheim");
    QTest::keyClick(box, Qt::Key_Backspace);
    // Typing changes the invisible text, as ever, and tells a screen reader nothing of it.
    QCOMPARE(box->text(), QString("Text1gehei"));
    QCOMPARE(gHeard.textChanges, QStringList());
    QCOMPARE(accessibleOf(box)->text(QAccessible::Value), QString());
}

void tst_AccessibleTexts::fileListIsNamed()
{
    Selection selection;
    QVERIFY(selection.show());
    QAccessibleInterface *list = accessibleOf(selection.files());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QString("Leveldateien"));
    QCOMPARE(list->text(QAccessible::Description),
             QString("Enter oder Doppelklick wählt die markierte Datei als nächsten Level, Esc "
                     "bricht ab."));
    // Nothing is announced before the first pick.
    QCOMPARE(gHeard.announcements, QStringList());
}

void tst_AccessibleTexts::picksAreAnnounced_data()
{
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<QStringList>("heard");

    const auto picked = [](const char *name, int next) {
        return QString("%1 gewählt. %2").arg(name, hint(next));
    };
    QTest::newRow("one pick") << QStringList {"B.KVR"} << false << QStringList {picked("B.KVR", 2)};
    QTest::newRow("three picks") << QStringList {"C.KVR", "A.KVR", "B.KVR"} << false
                                 << QStringList {picked("C.KVR", 2), picked("A.KVR", 3),
                                                 picked("B.KVR", 4)};
    QTest::newRow("the same file twice") << QStringList {"A.KVR", "A.KVR"} << false
                                         << QStringList {picked("A.KVR", 2), picked("A.KVR", 3)};
    QTest::newRow("after Abbrechen, from the first again")
            << QStringList {"B.KVR"} << true
            << QStringList {picked("A.KVR", 2), picked("B.KVR", 2)};
}

void tst_AccessibleTexts::picksAreAnnounced()
{
    QFETCH(QStringList, picks);
    QFETCH(bool, cancelFirst);
    QFETCH(QStringList, heard);
    if (!noEvents().isEmpty())
        QSKIP(qPrintable(noEvents()));

    Selection selection;
    QVERIFY(selection.show());
    if (cancelFirst) {
        QVERIFY(selection.pick("A.KVR", PickBy::Return));
        selection.button("Command2")->click();
        QVERIFY(selection.isReset());
        QVERIFY(selection.show());
    }
    QTRY_COMPARE(selection.window.focusWidget(), selection.files());
    for (const QString &name : picks) {
        QVERIFY(selection.pick(name, PickBy::Return));
        // The list keeps the focus, so a label's change alone would go unheard.
        QCOMPARE(selection.window.focusWidget(), selection.files());
    }
    QCOMPARE(gHeard.announcements, heard);
    // The announcement takes no focus, no place and no stop for Tab.
    auto *announcement = selection.window.findChild<QWidget *>("announcement");
    QVERIFY(announcement);
    QCOMPARE(announcement->size(), QSize(0, 0));
    QCOMPARE(announcement->focusPolicy(), Qt::NoFocus);
}

void tst_AccessibleTexts::settingsListReadAsOneText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("list");

    QString factory;
    for (int i = 1; i <= 16; ++i)
        factory += QString("%1: raum%1.kvr\n").arg(i);
    QByteArray factoryFile = "NoName\r";
    for (int i = 1; i <= 16; ++i)
        factoryFile += QString("raum%1.kvr\r").arg(i).toLatin1();
    factoryFile += "ENDE\r" + QByteArray("---LEER---0\r").repeated(10) + "\r\n";
    QTest::newRow("factory list") << factoryFile << factory;
    QTest::newRow("two names") << QByteArray("NoName\rA.KVR\rB.KVR\rENDE\r")
                               << QString("1: A.KVR\n2: B.KVR\n");
    QTest::newRow("no DATEN.DAT")
            << QByteArray()
            << QString("Fehler: Die Datei DATEN.DAT konnte nicht gefunden/geöffnet/gelesen "
                       "werden!");
}

void tst_AccessibleTexts::settingsListReadAsOneText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, list);

    if (!file.isEmpty())
        QVERIFY(writeFile("DATEN.DAT", file));
    ScriptedPrompter prompter;
    QWidget editor;
    levellist::SettingsWindow window(prompter);
    QObject::connect(&window, &levellist::SettingsWindow::editorRequested, &editor,
                     [&editor] { editor.show(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A dialog to assistive technology, whose labels a screen reader reads as it opens.
    QCOMPARE(accessibleOf(&window)->role(), QAccessible::Dialog);
    QCOMPARE(accessibleOf(&window)->text(QAccessible::Name), QString("Einstellungen"));
    auto *label = window.findChild<QLabel *>("Label1");
    QAccessibleInterface *interface = accessibleOf(label);
    QCOMPARE(interface->role(), QAccessible::StaticText);
    QCOMPARE(interface->text(QAccessible::Name), list);
    // The same as one text, whole and in parts.
    QAccessibleTextInterface *text = interface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), list.size());
    QCOMPARE(text->text(0, text->characterCount()), list);
    QCOMPARE(text->text(0, 4), list.left(4));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
             list.section('\n', 0, 0) + (list.contains('\n') ? "\n" : ""));
    QCOMPARE(start, 0);
    // It still takes no focus: Tab goes from "Aktualisieren" on to "Zurück".
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void tst_AccessibleTexts::rereadListIsAnnounced()
{
    if (!noEvents().isEmpty())
        QSKIP(qPrintable(noEvents()));
    QVERIFY(writeFile("DATEN.DAT", "NoName\rA.KVR\rENDE\r"));
    ScriptedPrompter prompter;
    levellist::SettingsWindow window(prompter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(gHeard.announcements, QStringList());

    // "Aktualisieren" keeps the focus and says that the list was read afresh.
    QVERIFY(writeFile("DATEN.DAT", "NoName\rA.KVR\rB.KVR\rENDE\r"));
    window.findChild<QPushButton *>("Command2")->click();
    const QString list = QStringLiteral("Die Liste wurde neu gelesen.");
    QCOMPARE(gHeard.announcements, QStringList {list});
    // The label the screen reader reads with it holds the new list.
    QCOMPARE(accessibleOf(window.findChild<QLabel *>("Label1"))->text(QAccessible::Name),
             QString("1: A.KVR\n2: B.KVR\n"));
    // Each press says it again; hiding and showing the window again says nothing.
    window.findChild<QPushButton *>("Command2")->click();
    QCOMPARE(gHeard.announcements, QStringList({list, list}));
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(gHeard.announcements, QStringList({list, list}));
}

QTEST_MAIN(tst_AccessibleTexts)
#include "tst_accessibletexts.moc"
