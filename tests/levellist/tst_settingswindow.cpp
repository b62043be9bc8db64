#include "settingswindow.h"
#include "activewindow.h"
#include "buttonkeys.h"
#include "messages.h"
#include "obstacles.h"
#include "testfiles.h"
#include "scriptedprompter.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

using namespace testsupport;
using testsupport::Prompt;
using testsupport::ScriptedPrompter;

namespace {

// The label's text for the factory file. One arg() fills both places marked %1, so 3 gives "3:
// raum3.kvr"; the last line ends in a line feed too.
QString factoryList()
{
    QString text;
    for (int i = 1; i <= 16; ++i)
        text += QString("%1: raum%1.kvr\n").arg(i);
    return text;
}

/**
 * A settings window alone; plain windows stand in for the editor and the selection window, shown
 * in its place when the window asks for them, as the program does.
 */
struct Settings
{
    ScriptedPrompter prompter;
    QWidget editor;
    QWidget selection;
    levellist::SettingsWindow window {prompter};

    Settings()
    {
        QObject::connect(&window, &levellist::SettingsWindow::editorRequested, &window, [this] {
            window.hide();
            editor.show();
        });
        QObject::connect(&window, &levellist::SettingsWindow::selectionRequested, &window, [this] {
            window.hide();
            selection.show();
        });
    }

    // Passes the result on for the caller to check with QVERIFY, which returns without a value and
    // so cannot stand in a function that returns bool.
    bool show() { return showActive(window); }

    // This and button() search by object name and give null when there is no such child, so a
    // control renamed in the window must be renamed in the tests as well.
    QLabel *list() const { return window.findChild<QLabel *>("Label1"); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(name); }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row, with init() and cleanup() around every run.
class tst_SettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowDesign();
    void controlsDesign_data();
    void controlsDesign();
    void tabOrder();
    void keysPressFocusedButton_data();
    void keysPressFocusedButton();

    void listShown_data();
    void listShown();
    void listReadOnceThenOnRequest();
    void longListShowsWhatFits_data();
    void longListShowsWhatFits();
    void reset_data();
    void reset();

    void backToEditor_data();
    void backToEditor();

private:
    std::unique_ptr<CurrentFolder> mFolder;
};

void tst_SettingsWindow::initTestCase()
{
    // Tests hide or close the last visible window while others are still to run; by default Qt may
    // take that as the end of the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_SettingsWindow::init()
{
    mFolder = std::make_unique<CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_SettingsWindow::cleanup()
{
    // Ends the old folder before init() makes the next; the assignment there would construct the
    // new one first.
    mFolder.reset();
}

// Checks the design before the window is shown, then size and place once it is on screen. The
// place is left out on Wayland, where a client cannot position its own top-level window.
void tst_SettingsWindow::windowDesign()
{
    Settings settings;
    QCOMPARE(settings.window.objectName(), QString("Form2"));
    QCOMPARE(settings.window.windowTitle(), QString("Einstellungen"));
    QCOMPARE(settings.window.size(), QSize(327, 349));
    // Equal limits are what keep the user from resizing the window.
    QCOMPARE(settings.window.minimumSize(), settings.window.maximumSize());
    const Qt::WindowFlags flags = settings.window.windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QVERIFY(settings.show());
    QCOMPARE(settings.window.size(), QSize(327, 349));
    // The place is that of the client area, whatever frame a window manager adds.
    if (QGuiApplication::platformName() != "wayland")
        QCOMPARE(settings.window.geometry().topLeft(), QPoint(137, 128));
}

void tst_SettingsWindow::controlsDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");

    QTest::newRow("Ändern") << "Command1"
                            << "Ändern" << QRect(8, 8, 89, 33);
    QTest::newRow("Aktualisieren") << "Command2"
                                   << "Aktualisieren" << QRect(120, 8, 89, 33);
    QTest::newRow("Zurück") << "Command3"
                            << "Zurück" << QRect(232, 8, 89, 33);
    // As wide as the list above it. Its right edge, 8 + 313 = 321, is also that of "Zurück", 232 +
    // 89 = 321.
    QTest::newRow("Originaleinstellungen")
            << "Command4"
            << "Originaleinstellungen wiederherstellen" << QRect(8, 320, 313, 25);
}

void tst_SettingsWindow::controlsDesign()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);

    Settings settings;
    QPushButton *button = settings.button(qPrintable(name));
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->geometry(), place);
    // An auto-default button can become a dialog's default button, which Return presses even while
    // the focus is elsewhere.
    QVERIFY(!button->autoDefault());

    QLabel *list = settings.list();
    QCOMPARE(list->geometry(), QRect(8, 48, 313, 265));
    QCOMPARE(list->frameShape(), QFrame::Box);
    // QLabel's own default guesses the format, and a file name that looks like markup would then
    // be drawn as markup.
    QCOMPARE(list->textFormat(), Qt::PlainText);
    QCOMPARE(list->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

void tst_SettingsWindow::tabOrder()
{
    Settings settings;
    QVERIFY(settings.show());
    // The focus may arrive only some time after the window is shown, so this waits for it. The
    // presses below need a known start.
    QTRY_COMPARE(QApplication::focusWidget(), settings.button("Command1"));
    QStringList order;
    // Four presses for four buttons: the last must come round to Command1, which shows that there
    // is no further stop. Each key goes to the widget that has the focus at that moment.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // The label sits between "Aktualisieren" and "Zurück" but takes no focus.
    QCOMPARE(order, QStringList({"Command2", "Command3", "Command4", "Command1"}));
}

void tst_SettingsWindow::keysPressFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const struct
    {
        // The caption only names the row; the button is looked up by its object name.
        const char *text;
        const char *name;
    } buttons[] = {{"Ändern", "Command1"},
                   {"Aktualisieren", "Command2"},
                   {"Zurück", "Command3"},
                   {"Originaleinstellungen", "Command4"}};
    // Every key is tried on every button, so a key added to ButtonKeys brings four more rows.
    for (const testsupport::ButtonKey &key : testsupport::ButtonKeys) {
        for (const auto &button : buttons)
            QTest::addRow("%s, %s", button.text, key.name)
                    << QString(button.name) << key.key << key.modifiers;
    }
}

void tst_SettingsWindow::keysPressFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(writeFile("DATEN.DAT", Factory));
    Settings settings;
    QVERIFY(settings.show());
    settings.button(qPrintable(button))->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), settings.button(qPrintable(button)));
    // The file changes after the window has read the factory list. The label can then show A.KVR
    // only if the key press made the window read again.
    QVERIFY(writeFile("DATEN.DAT", "NoName\rA.KVR\rENDE\r"));
    // Set for every row, though only Command4 asks. With No the file stays as it is, and the
    // question alone proves the press.
    settings.prompter.answer({false});

    // Through the window, as the keyboard's keys come.
    QTest::keyClick(settings.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // Ändern leads on, Zurück back; Aktualisieren rereads, the last one asks first.
    QCOMPARE(settings.window.isVisible(), button == "Command2" || button == "Command4");
    QCOMPARE(settings.selection.isVisible(), button == "Command1");
    QCOMPARE(settings.editor.isVisible(), button == "Command3");
    QCOMPARE(settings.list()->text(), button == "Command2" ? "1: A.KVR\n" : factoryList());
    QCOMPARE(settings.prompter.prompts,
             button == "Command4" ? QList<Prompt> {ResetQuestion} : QList<Prompt> {});
}

void tst_SettingsWindow::listShown_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no DATEN.DAT") << "missing" << QByteArray() << ListError;
    QTest::newRow("folder named DATEN.DAT") << "folder" << QByteArray() << ListError;
    QTest::newRow("zero bytes") << "file" << QByteArray() << ListError;
    // The first record is no file name and is not listed. Nothing but a line feed follows it, so
    // the list is empty, which is no error, unlike a file of zero bytes.
    QTest::newRow("first record only") << "file" << QByteArray("NoName\r\n") << QString();
    // Without ENDE the numbering runs on to the last record ended by a carriage return; the line
    // feed after it gets no number.
    QTest::newRow("no ENDE: trailer records numbered on")
            << "file" << QByteArray("NoName\ra.kvr\r---LEER---0\r\n")
            << "1: a.kvr\n2: ---LEER---0\n";
    QTest::newRow("factory file") << "file" << Factory << factoryList();
    // In Windows-1252 the byte C4 is Ä and 80 is €; Latin-1 would make a control character of the
    // second. A hex escape takes in all hex digits that follow it, so a name going on with a
    // letter from a to f would need a split literal. ENDE counts here without a carriage return
    // after it.
    QTest::newRow("Windows-1252 names") << "file" << QByteArray("N\r\xc4rger.kvr\r\x80.kvr\rENDE")
                                        << "1: Ärger.kvr\n2: €.kvr\n";
    QTest::newRow("markup shown as written")
            << "file" << QByteArray("N\r<b>x.kvr\r<i>\rENDE") << "1: <b>x.kvr\n2: <i>\n";
}

void tst_SettingsWindow::listShown()
{
    QFETCH(QString, situation);
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);

    // For "missing" nothing is made. A "file" row with an empty array still writes a file, one of
    // zero bytes.
    if (situation == "folder")
        QVERIFY(makeObstacle(situation, "DATEN.DAT"));
    else if (situation == "file")
        QVERIFY(writeFile("DATEN.DAT", file));

    Settings settings;
    QVERIFY(settings.show());
    QCOMPARE(settings.list()->text(), shown);
    QCOMPARE(settings.list()->textFormat(), Qt::PlainText);
    // A list that cannot be read is reported in the label alone, without a message box.
    QVERIFY(settings.prompter.prompts.isEmpty());
}

void tst_SettingsWindow::listReadOnceThenOnRequest()
{
    QVERIFY(writeFile("DATEN.DAT", Factory));
    Settings settings;
    QVERIFY(settings.show());
    QCOMPARE(settings.list()->text(), factoryList());

    // Showing the window again does not reread the file.
    QVERIFY(writeFile("DATEN.DAT", "NoName\rA.KVR\rENDE\r"));
    // Leaves for the editor, which hides the window, so that the next show() is a second one.
    settings.button("Command3")->click();
    QVERIFY(settings.show());
    QCOMPARE(settings.list()->text(), factoryList());

    settings.button("Command2")->click();
    QCOMPARE(settings.list()->text(), QString("1: A.KVR\n"));

    // A failure replaces the lines shown.
    QVERIFY(QFile::remove("DATEN.DAT"));
    // Read again with the file gone, so the label must change from the list to the error text.
    settings.button("Command2")->click();
    QCOMPARE(settings.list()->text(), ListError);
    QVERIFY(settings.prompter.prompts.isEmpty());
}

void tst_SettingsWindow::longListShowsWhatFits_data()
{
    QTest::addColumn<QByteArray>("file");
    // Far wider than the label, which is 313 pixels across with its frame.
    const QByteArray longName(20000, 'w');
    QTest::newRow("one long name") << "NoName\r" + longName + "\rENDE\r\n";
    // Six letters become five and a space, so the name keeps its 30000 characters but falls into
    // 5000 words, with places where a line could be broken.
    QTest::newRow("a long name with spaces among short ones") << "NoName\ra.kvr\r"
                    + QByteArray(30000, 'x').replace("xxxxxx", "xxxxx ") + "\rb.kvr\rENDE\r\n";
    QByteArray many = "NoName\r";
    for (int number = 1; number <= 3000; ++number)
        many += "raum" + QByteArray::number(number) + ".kvr\r";
    // Here the length lies in the number of lines, and the long name comes last, well below the
    // label's lower edge.
    QTest::newRow("thousands of names") << many + longName + "\rENDE\r\n";
}

void tst_SettingsWindow::longListShowsWhatFits()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeFile("DATEN.DAT", file));
    Settings settings;
    QVERIFY(settings.show());
    QLabel *list = settings.list();

    // A screen reader reads every line, as Label1 would hold them.
    QString whole;
    int number = 0;
    for (const QByteArray &name : file.split('\r').mid(1)) {
        // mid(1) has dropped the first record, and the end mark stops the loop before the pieces
        // behind it. "NoName\ra.kvr\rENDE\r\n" would give "1: a.kvr\n".
        if (name == "ENDE" || name == "ENDE\n")
            break;
        whole += QString::number(++number) + ": " + QString::fromLatin1(name) + "\n";
    }
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(list);
    QVERIFY(reader && reader->textInterface());
    QCOMPARE(reader->textInterface()->characterCount(), int(whole.size()));
    QCOMPARE(reader->textInterface()->text(0, int(whole.size())), whole);
    QCOMPARE(reader->text(QAccessible::Name), whole);

    // Label1 holds less, and shows what it would show holding all.
    QVERIFY(list->text().size() < whole.size());
    // Even the first line may be cut short in the label, so it is only required to be the
    // beginning of the whole text.
    QVERIFY(whole.startsWith(list->text().section('\n', 0, 0)));
    // A plain QLabel with the same frame, font, size and text settings, given the whole text. Any
    // setting of Label1 that affects drawing has to be copied here too, or the pictures differ for
    // that reason alone.
    QLabel reference;
    reference.setFrameStyle(list->frameStyle());
    reference.setAlignment(list->alignment());
    reference.setWordWrap(list->wordWrap());
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(list->font());
    reference.setFixedSize(list->size());
    reference.setText(whole);
    const auto picture = [](QLabel *label) {
        QImage image(label->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // DrawChildren alone leaves out the window background, so both labels are drawn on the
        // same white. The reference label can be rendered without ever being shown.
        label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // A line longer than the label may end differently where it leaves the label: by its last
    // glyph at most.
    const QRect seen = list->contentsRect().adjusted(0, 0, -list->fontMetrics().maxWidth(), 0);
    QCOMPARE(picture(list).copy(seen), picture(&reference).copy(seen));
}

void tst_SettingsWindow::reset_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<Prompt>>("prompts");
    QTest::addColumn<QByteArray>("after");

    // Must stay the same bytes that reset() writes for "file", because the row answered with No
    // expects them back untouched.
    const QByteArray own = "Spieler\rA.KVR\rENDE\rx\r\n";
    QTest::newRow("no file, Yes") << "missing" << true << QList<Prompt> {ResetQuestion, ResetDone}
                                  << Factory;
    QTest::newRow("own list, Yes")
            << "file" << true << QList<Prompt> {ResetQuestion, ResetDone} << Factory;
    QTest::newRow("own list, No") << "file" << false << QList<Prompt> {ResetQuestion} << own;
    QTest::newRow("no file, No") << "missing" << false << QList<Prompt> {ResetQuestion}
                                 << QByteArray();
    // The failure message takes the place of ResetDone. The null array is not compared in this
    // row, as reset() looks inside the folder instead.
    QTest::newRow("folder in the way, Yes")
            << "folder" << true << QList<Prompt> {ResetQuestion, ListWriteError} << QByteArray();
}

void tst_SettingsWindow::reset()
{
    QFETCH(QString, situation);
    QFETCH(bool, yes);
    QFETCH(QList<Prompt>, prompts);
    QFETCH(QByteArray, after);

    if (situation == "file")
        QVERIFY(writeFile("DATEN.DAT", "Spieler\rA.KVR\rENDE\rx\r\n"));
    if (situation == "folder")
        QVERIFY(makeObstacle(situation, "DATEN.DAT"));
    Settings settings;
    QVERIFY(settings.show());
    // Either the old list or the error text, depending on the row; both are needed again at the
    // end.
    const QString before = settings.list()->text();

    // One answer is enough even where two prompts are expected, since only the first is a
    // question.
    settings.prompter.answer({yes});
    settings.button("Command4")->click();
    QCOMPARE(settings.prompter.prompts, prompts);
    if (situation == "folder") {
        QCOMPARE(contentsOf("DATEN.DAT/kept"), QByteArray("kept"));
    } else {
        QCOMPARE(QFile::exists("DATEN.DAT"), !after.isNull());
        QCOMPARE(contentsOf("DATEN.DAT"), after);
    }
    // QFile::exists() is true for a folder as well, so one entry is right in that row too. A
    // second entry would be something the reset left behind.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
             QFile::exists("DATEN.DAT") ? 1 : 0);

    // The label keeps what it showed until "Aktualisieren".
    QCOMPARE(settings.list()->text(), before);
    QVERIFY(settings.window.isVisible());
    settings.button("Command2")->click();
    // Only a reset that was carried out changes the list. After No or a failed write, reading
    // again gives the same text as before, be it the old list or the error.
    QCOMPARE(settings.list()->text(), after == Factory ? factoryList() : before);
}

void tst_SettingsWindow::backToEditor_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Zurück") << false;
    QTest::newRow("close box") << true;
}

// Both ways out must do the same: hide the window, show the editor and keep the list for the next
// time.
void tst_SettingsWindow::backToEditor()
{
    QFETCH(bool, closeBox);

    QVERIFY(writeFile("DATEN.DAT", Factory));
    Settings settings;
    QVERIFY(settings.show());
    if (closeBox)
        QVERIFY(!settings.window.close()); // the close is refused, the window only hidden
    else
        settings.button("Command3")->click();
    QVERIFY(!settings.window.isVisible());
    QVERIFY(settings.editor.isVisible());

    // Shown again, the window still has its list, although the file has gone.
    QVERIFY(QFile::remove("DATEN.DAT"));
    settings.editor.hide();
    QVERIFY(settings.show());
    // With the file removed, this text can only come from what the window kept; a fresh read would
    // show the error.
    QCOMPARE(settings.list()->text(), factoryList());
    QVERIFY(settings.prompter.prompts.isEmpty());
}

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(tst_SettingsWindow)
#include "tst_settingswindow.moc"
