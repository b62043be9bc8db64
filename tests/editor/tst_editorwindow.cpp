/*
 * Drives the editor window as a user would, by mouse, keys, menu actions and close box, and checks
 * the grid, the painted pixels and the questions asked. Tests on the window build their own
 * EditorFixture, whose scripted prompter records the prompts and gives answers queued before the
 * step that asks. Tests that type first wait until the window's timer has moved the focus into the
 * text box, since it could otherwise take it from the control under test. Colours are read at the
 * cells' centres: green for start cells, black for walls, grey for empty ones. The last tests run
 * the startup code directly.
 */
#include "editorwindow.h"
#include "gridview.h"
#include "startup.h"
#include "buttonkeys.h"
#include "editorfixture.h"
#include "messages.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>
#include <system_error>

using testsupport::Prompt;
using testsupport::QuitQuestion;
using testsupport::ScriptedPrompter;
using testsupport::StartCellMessage;

namespace {

using Editor = testsupport::EditorFixture;

int countPixels(const QImage &image, const QList<QPoint> &points, QRgb colour)
{
    // pixel() gives the colour with its alpha, and qRgb() sets that to opaque, so only an exact,
    // opaque match counts.
    return int(std::count_if(points.begin(), points.end(),
                             [&](QPoint p) { return image.pixel(p) == colour; }));
}

/** The middle pixel of every cell, row by row. */
QList<QPoint> cellCentres()
{
    QList<QPoint> centres;
    for (int row = 1; row <= 20; ++row) {
        for (int column = 1; column <= 20; ++column)
            centres << editor::cellRect(row, column).center();
    }
    return centres;
}

} // namespace

class tst_EditorWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, which QtTest calls in the order they are declared here; a slot
    // ending in _data fills the table its test is run through row by row.
    void initTestCase();

    void windowDesign();
    void controlsDesign_data();
    void controlsDesign();
    void menuDesign();
    void menuTitlesAllVisible();

    void startsWithEmptyField();
    void mousePresses_data();
    void mousePresses();
    void pressingTwiceRestoresCell();
    void toggleRepaintsOneCell();
    void loadedStartWallStaysGreenAndRefused();

    void bulkButtons_data();
    void bulkButtons();
    void invertPaintsWallsAndStartCells();

    void quitPaths_data();
    void quitPaths();
    void closeBoxNoKeepsLevel();
    void helpAndAbout_data();
    void helpAndAbout();

    void timerFocusesTextBox();
    void clickedButtonTakesEscape();
    void tabCyclesThroughControls();
    void keysPressFocusedButton_data();
    void keysPressFocusedButton();
    void heldEnterPressesOnce();
    void enterInTextBoxPressesNoButton();
    void ctrlShortcutsReachMenuFromTextBox_data();
    void ctrlShortcutsReachMenuFromTextBox();

    void settingsAsksForSettings();
    void startupFailureIsShown();
    void startupSuccessShowsNothing();
};

void tst_EditorWindow::initTestCase()
{
    // The tests close and hide their windows one after another. By default Qt would ask the
    // application to quit when the last visible one closes, in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_EditorWindow::windowDesign()
{
    Editor editor;
    QCOMPARE(editor.window.objectName(), QString("Form1"));
    QCOMPARE(editor.window.windowTitle(), QString("ZizorAvir"));
    // Field and buttons cover 161 columns, which leaves one free on the right; the height is where
    // the lowest button ends, 184 + 25 = 209.
    QCOMPARE(editor.client()->size(), QSize(162, 209));
    QCOMPARE(editor.window.minimumSize(), editor.window.maximumSize());
    const Qt::WindowFlags flags = editor.window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QVERIFY(editor.show());
    // The client area lies right below the menu bar, which has one row.
    QCOMPARE(editor.client()->geometry().topLeft(), QPoint(0, editor.window.menuBar()->height()));
    QCOMPARE(editor.window.size(), QSize(162, 209 + editor.window.menuBar()->height()));
    // The window's place is that of the area below the menu bar, where the field begins.
    if (QGuiApplication::platformName() != "wayland")
        QCOMPARE(editor.client()->mapToGlobal(QPoint(0, 0)), QPoint(220, 179));
    // Twenty cells of 8 pixels and one closing outline make 161 in each direction.
    QCOMPARE(editor.field()->geometry(), QRect(0, 0, 161, 161));
    QCOMPARE(editor.field()->accessibleName(), QString("Spielfeld"));
}

void tst_EditorWindow::controlsDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");

    // Neighbours overlap by one pixel: the first button covers x 0 to 80 and the second starts at
    // 80, and both start at y 160, which is also the field's last row.
    QTest::newRow("Alles füllen") << "Command1"
                                  << "Alles füllen" << QRect(0, 160, 81, 25);
    QTest::newRow("Alles lehren") << "Command2"
                                  << "Alles lehren" << QRect(80, 160, 81, 25);
    QTest::newRow("Umkehren") << "Command3"
                              << "Umkehren" << QRect(0, 184, 161, 25);
    // Its top at 248 lies below the client area's 209 rows, so it cannot be seen, yet it is not
    // hidden in Qt's sense and can hold the focus.
    QTest::newRow("hidden text box") << "Text1"
                                     << "Text1" << QRect(48, 248, 57, 19);
}

void tst_EditorWindow::controlsDesign()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);

    Editor editor;
    auto *control = editor.window.findChild<QWidget *>(name);
    QVERIFY(control);
    // The places are relative to the area below the menu bar, not to the window.
    QCOMPARE(control->parentWidget(), editor.client());
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->property("text").toString(), text);
}

void tst_EditorWindow::menuDesign()
{
    Editor editor;
    QStringList shown;
    for (QAction *title : editor.window.menuBar()->actions()) {
        // A title without a menu, such as einstell, is written with its action's name; one with a
        // menu takes the menu's name instead.
        QString line = title->objectName() + " " + title->text() + ":";
        if (title->menu()) {
            line = title->menu()->objectName() + " " + title->text() + ":";
            for (QAction *item : title->menu()->actions()) {
                // A separator shows as a dash and, having no shortcut, ends at the slash: B=-/.
                // PortableText writes Ctrl whatever the system's language, where the native form
                // might say Strg.
                line += " " + item->objectName() + "=" + (item->isSeparator() ? "-" : item->text())
                        + "/" + item->shortcut().toString(QKeySequence::PortableText);
            }
        }
        shown << line;
    }
    QCOMPARE(shown,
             QStringList({"D &Datei: neu=Neu/Ctrl+N laden=Laden/Ctrl+L speicher=Speichern/Ctrl+S "
                          "B=-/ ende=Beenden/Ctrl+E",
                          "H &Hilfe: hilfe=Hilfe/Ctrl+H A=-/ Über=Über/Ctrl+U",
                          "einstell &Einstellungen:"}));
}

void tst_EditorWindow::menuTitlesAllVisible()
{
    if (QGuiApplication::platformName() == "offscreen" && QSysInfo::productType() == "windows")
        QSKIP("Qt's offscreen platform on Windows has no system font (it draws with FreeType from "
              "the fonts folder): the _x11 run checks the menu in Windows' own font");
    Editor editor;
    QVERIFY(editor.show());
    QMenuBar *bar = editor.window.menuBar();
    QCOMPARE(bar->width(), 162);
    // Titles that find no room go into the bar's extension button and get no place of their own,
    // so each must have one that lies wholly within the bar.
    for (QAction *title : bar->actions()) {
        const QRect place = bar->actionGeometry(title);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place), qPrintable(title->text()));
    }
    // This is Qt's own name for the extension button, which may be missing or merely hidden when
    // the titles fit.
    const auto overflow = bar->findChild<QToolButton *>("qt_menubar_ext_button");
    QVERIFY(!overflow || !overflow->isVisible());
}

void tst_EditorWindow::startsWithEmptyField()
{
    Editor editor;
    QCOMPARE(editor.window.grid().wallCount(), 0);
    const QImage image = editor.picture();
    const QList<QPoint> centres = cellCentres();
    // Three start cells and 397 others account for all 400 centres, so no cell has another colour.
    QCOMPARE(countPixels(image, centres, qRgb(0, 255, 0)), 3);
    QCOMPARE(countPixels(image, centres, qRgb(192, 192, 192)), 397);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(image.pixel(editor::cellRect(1, i).center()), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(8, 4), qRgb(0, 0, 0)); // outline shared by cells 1 and 2
    QVERIFY(editor.prompter.prompts.isEmpty());
}

void tst_EditorWindow::mousePresses_data()
{
    QTest::addColumn<QPoint>("pixel"); // never (0, 0), which QTest takes for the centre
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("toggled"); // cell that becomes a wall; 0: none
    QTest::addColumn<bool>("startMessage");

    // A cell is 8 pixels wide and high, and its number is (row - 1) * 20 + column. Pixel (23, 7)
    // is in column 23 / 8 + 1 = 3 of row 1, and (3, 9) in row 2, column 1: cell 21.
    QTest::newRow("cell 1") << QPoint(1, 1) << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("last pixel of cell 3") << QPoint(23, 7) << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("first pixel of cell 4") << QPoint(24, 0) << int(Qt::LeftButton) << 4 << false;
    QTest::newRow("cell 21") << QPoint(3, 9) << int(Qt::LeftButton) << 21 << false;
    QTest::newRow("cell 400") << QPoint(159, 159) << int(Qt::LeftButton) << 400 << false;
    // x = 160 is the field's last pixel column, its closing outline; 160 / 8 + 1 = 21 would be a
    // cell column that does not exist.
    QTest::newRow("strip right of the field")
            << QPoint(160, 50) << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("strip right of the buttons")
            << QPoint(161, 170) << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("right button") << QPoint(50, 50) << int(Qt::RightButton) << 0 << false;
    QTest::newRow("middle button") << QPoint(50, 50) << int(Qt::MiddleButton) << 0 << false;
    QTest::newRow("right button on a start cell")
            << QPoint(1, 1) << int(Qt::RightButton) << 0 << false;
}

void tst_EditorWindow::mousePresses()
{
    QFETCH(QPoint, pixel);
    QFETCH(int, button);
    QFETCH(int, toggled);
    QFETCH(bool, startMessage);

    Editor editor;
    QVERIFY(editor.show());
    // The click goes to the area around the field. The field lies at its corner (0, 0), so the
    // pixels are the same in both.
    QTest::mouseClick(editor.client(), Qt::MouseButton(button), {}, pixel);

    QCOMPARE(editor.window.grid().wallCount(), toggled ? 1 : 0);
    if (toggled) {
        QVERIFY(editor.window.grid().isWall(toggled));
        const QRect square = editor::cellRect(model::RowOf(toggled), model::ColumnOf(toggled));
        QCOMPARE(editor.picture().pixel(square.center()), qRgb(0, 0, 0));
    }
    // The whole list is compared, so a needless message fails the test as much as a missing one.
    QCOMPARE(editor.prompter.prompts,
             startMessage ? QList<Prompt> {StartCellMessage} : QList<Prompt> {});
}

void tst_EditorWindow::pressingTwiceRestoresCell()
{
    Editor editor;
    QVERIFY(editor.show());
    // Row 4, column 17: 3 * 20 + 17 = 77.
    const QPoint cell77 = editor::cellRect(4, 17).center();
    QTest::mouseClick(editor.client(), Qt::LeftButton, {}, cell77);
    QVERIFY(editor.window.grid().isWall(77));
    QCOMPARE(editor.picture().pixel(cell77), qRgb(0, 0, 0));
    // Moving with the button held paints nothing.
    QTest::mousePress(editor.client(), Qt::LeftButton, {}, cell77);
    // The press has already emptied cell 77; dragging to cell 78 and releasing there must neither
    // fill 78 nor bring 77 back, so no wall is left.
    QTest::mouseMove(editor.client(), editor::cellRect(4, 18).center());
    QTest::mouseRelease(editor.client(), Qt::LeftButton, {}, editor::cellRect(4, 18).center());
    QVERIFY(!editor.window.grid().isWall(77));
    QCOMPARE(editor.window.grid().wallCount(), 0);
    QCOMPARE(editor.picture().pixel(cell77), qRgb(192, 192, 192));
}

void tst_EditorWindow::toggleRepaintsOneCell()
{
    // Declared before the editor and so destroyed after it: the filter outlives the field it
    // watches.
    struct Recorder : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } recorder;

    Editor editor;
    editor.field()->installEventFilter(&recorder);
    QVERIFY(editor.show());
    // The first painting of the whole field, and any repaint still queued, come before the click.
    QTRY_VERIFY((QRegion(editor.field()->rect()) - recorder.painted).isEmpty());
    // Empties the queue, so that no earlier repaint is counted as the click's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    QTest::mouseClick(editor.client(), Qt::LeftButton, {}, editor::cellRect(10, 10).center());
    QTRY_VERIFY(!recorder.painted.isEmpty());
    // Painting a neighbour or the whole field would make the region larger than the one cell's
    // square.
    QCOMPARE(recorder.painted, QRegion(editor::cellRect(10, 10)));
}

void tst_EditorWindow::loadedStartWallStaysGreenAndRefused()
{
    Editor editor;
    QVERIFY(editor.show());
    // Set on the document directly, because the window refuses a press on a start cell; a level
    // file can hold such a wall.
    editor.window.document().setWall(2, true);
    QCOMPARE(editor.picture().pixel(editor::cellRect(1, 2).center()), qRgb(0, 255, 0));

    QTest::mouseClick(editor.client(), Qt::LeftButton, {}, editor::cellRect(1, 2).center());
    QCOMPARE(editor.prompter.prompts, QList<Prompt> {StartCellMessage});
    QVERIFY(editor.window.grid().isWall(2));
}

void tst_EditorWindow::bulkButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("wallsBefore");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("questionTitle"); // empty: no question
    QTest::addColumn<int>("wallsAfter");

    // 397 is all 400 cells without the three start cells, which filling and inverting leave alone.
    QTest::newRow("fill, yes") << "Command1" << 0 << true << "Füllen" << 397;
    QTest::newRow("fill, no") << "Command1" << 0 << false << "Füllen" << 0;
    QTest::newRow("empty, yes") << "Command2" << 397 << true << "Lehren" << 0;
    QTest::newRow("empty, no") << "Command2" << 397 << false << "Lehren" << 397;
    QTest::newRow("invert asks nothing") << "Command3" << 0 << true << "" << 397;
}

void tst_EditorWindow::bulkButtons()
{
    QFETCH(QString, button);
    QFETCH(int, wallsBefore);
    QFETCH(bool, answer);
    QFETCH(QString, questionTitle);
    QFETCH(int, wallsAfter);

    Editor editor;
    QVERIFY(editor.show());
    // Any number but 0 stands for a full field, so the emptying rows have something to lose: a No
    // must leave all 397 walls.
    if (wallsBefore)
        editor.window.document().FillAll();
    // The answer is queued before the click, because the button's handler asks while the click is
    // still being delivered.
    if (!questionTitle.isEmpty())
        editor.prompter.answer({answer});

    QTest::mouseClick(editor.button(qPrintable(button)), Qt::LeftButton);

    const QList<Prompt> expected = questionTitle.isEmpty()
            ? QList<Prompt> {}
            : QList<Prompt> {{Prompt::YesNo, questionTitle, "Sind sie sicher?"}};
    QCOMPARE(editor.prompter.prompts, expected);
    QCOMPARE(editor.window.grid().wallCount(), wallsAfter);
    const QImage image = editor.picture();
    // The picture must agree with the grid: a black centre for each wall, and the three start
    // cells green throughout.
    QCOMPARE(countPixels(image, cellCentres(), qRgb(0, 0, 0)), wallsAfter);
    QCOMPARE(countPixels(image, cellCentres(), qRgb(0, 255, 0)), 3);
}

void tst_EditorWindow::invertPaintsWallsAndStartCells()
{
    Editor editor;
    QVERIFY(editor.show());
    editor.window.document().setWall(5, true);
    QTest::mouseClick(editor.button("Command3"), Qt::LeftButton);
    QVERIFY(!editor.window.grid().isWall(5));
    QCOMPARE(editor.window.grid().wallCount(), 396);
    QTest::mouseClick(editor.button("Command3"), Qt::LeftButton);
    QCOMPARE(editor.window.grid().wallCount(), 1);
    QVERIFY(editor.window.grid().isWall(5));
}

void tst_EditorWindow::quitPaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");

    for (const char *how : {"menu", "ctrl+e", "escape", "close box"}) {
        QTest::addRow("%s, yes", how) << QString(how) << true;
        QTest::addRow("%s, no", how) << QString(how) << false;
    }
}

void tst_EditorWindow::quitPaths()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);

    Editor editor;
    QVERIFY(editor.show());
    // The keys go to the text box, so the test waits until the focus timer has run and put the
    // focus there.
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    editor.prompter.answer({answer});

    if (how == "menu")
        editor.action("ende")->trigger();
    else if (how == "ctrl+e")
        QTest::keyClick(editor.textBox(), Qt::Key_E, Qt::ControlModifier);
    else if (how == "escape")
        QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    else
        editor.window.close();

    QCOMPARE(editor.prompter.prompts, QList<Prompt> {QuitQuestion});
    // The count rises only after a Yes; a No must leave the window on the screen however the
    // question came up.
    QCOMPARE(editor.endings, answer ? 1 : 0);
    if (!answer)
        QVERIFY(editor.window.isVisible());
}

void tst_EditorWindow::closeBoxNoKeepsLevel()
{
    Editor editor;
    QVERIFY(editor.show());
    editor.window.document().setWall(50, true);
    editor.prompter.answer({false});
    QVERIFY(!editor.window.close());
    QVERIFY(editor.window.isVisible());
    QVERIFY(editor.window.grid().isWall(50));
    QCOMPARE(editor.window.grid().wallCount(), 1);
}

void tst_EditorWindow::helpAndAbout_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString help =
            "Hier können sie neue Level zu dem Spiel hinzufügen oder alte Level verändern.";
    const QString about = "ZizorAvir 1.00\r\rIch hoffe, es gefällt ihnen.\r"
                          "Bei Fehlern wenden sie sich bitte an den Hersteller.\r"
                          "Viel Spaß beim spielen!";
    // A row has either an action to trigger or a shortcut to type; an empty action name selects
    // the shortcut.
    QTest::newRow("help from menu") << "hilfe" << QKeySequence() << "Hilfe" << help;
    QTest::newRow("help by Ctrl+H") << "" << QKeySequence("Ctrl+H") << "Hilfe" << help;
    QTest::newRow("about from menu") << "Über" << QKeySequence() << "Über" << about;
    QTest::newRow("about by Ctrl+U") << "" << QKeySequence("Ctrl+U") << "Über" << about;
}

void tst_EditorWindow::helpAndAbout()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, title);
    QFETCH(QString, text);

    Editor editor;
    QVERIFY(editor.show());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    if (!action.isEmpty())
        editor.action(action)->trigger();
    else
        QTest::keySequence(editor.textBox(), shortcut);

    QCOMPARE(editor.prompter.prompts, QList<Prompt>({{Prompt::Ok, title, text}}));
    // The double CR gives an empty second line, so the five parts are the version, the blank line
    // and three lines of text.
    if (title == "Über")
        QCOMPARE(text.split('\r').size(), 5);
}

void tst_EditorWindow::timerFocusesTextBox()
{
    Editor editor;
    auto *timer = editor.window.findChild<QTimer *>("Timer2");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1);
    QVERIFY(timer->isSingleShot());
    QVERIFY(editor.show());
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(QApplication::focusWidget(), editor.textBox());

    // Hiding and showing again does not rearm it.
    editor.button("Command2")->setFocus();
    // The button has the focus when the window goes; should the timer start again, the focus would
    // jump to Text1.
    editor.window.hide();
    editor.window.show();
    QVERIFY(!timer->isActive());
    // Had it started, the timer would have run out before one of the same interval started
    // after the window is back on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&editor.window));
    bool waited = false;
    QTimer::singleShot(timer->interval(), Qt::PreciseTimer, &editor.window,
                       [&waited] { waited = true; });
    QTRY_VERIFY(waited);
    // Lets anything a timer may have queued take effect before the focus is looked at.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Asks the window for its focus widget, which it keeps even while it is not the active window;
    // QApplication's could then be null.
    QCOMPARE(editor.window.focusWidget(), editor.button("Command2"));
}

void tst_EditorWindow::clickedButtonTakesEscape()
{
    Editor editor;
    QVERIFY(editor.show());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    // Escape on a button must not use up this answer; the Ctrl+E at the end needs it.
    editor.prompter.answer({true});
    QTest::mouseClick(editor.button("Command3"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), editor.button("Command3"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(editor.prompter.prompts.isEmpty());

    // Ctrl+E still asks, whichever control has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(editor.prompter.prompts, QList<Prompt> {QuitQuestion});
    QCOMPARE(editor.endings, 1);
}

void tst_EditorWindow::tabCyclesThroughControls()
{
    Editor editor;
    QVERIFY(editor.show());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());

    QStringList order;
    // Four steps from Text1 pass the three buttons and come back to Text1, which closes the round.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"Command1", "Command2", "Command3", "Text1"}));

    editor.prompter.answer({false});
    QTest::keyClick(editor.textBox(), Qt::Key_Escape);
    QCOMPARE(editor.prompter.prompts, QList<Prompt> {QuitQuestion});
}

void tst_EditorWindow::keysPressFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("questionTitle"); // empty: no question
    QTest::addColumn<int>("wallsAfter");

    // Every key of the shared table is tried on each of the three buttons. The two that ask are
    // answered No and so leave 0 walls; Umkehren asks nothing and makes 397.
    for (const testsupport::ButtonKey &key : testsupport::ButtonKeys) {
        QTest::addRow("Alles füllen, %s", key.name)
                << "Command1" << key.key << key.modifiers << "Füllen" << 0;
        QTest::addRow("Alles lehren, %s", key.name)
                << "Command2" << key.key << key.modifiers << "Lehren" << 0;
        QTest::addRow("Umkehren, %s", key.name)
                << "Command3" << key.key << key.modifiers << "" << 397;
    }
}

void tst_EditorWindow::keysPressFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, questionTitle);
    QFETCH(int, wallsAfter);

    Editor editor;
    QVERIFY(editor.show());
    // Once the focus timer has put the focus into Text1, it takes it from no button any more.
    QTRY_VERIFY(!editor.window.findChild<QTimer *>("Timer2")->isActive());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    editor.button(qPrintable(button))->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), editor.button(qPrintable(button)));
    // For Umkehren the answer stays unused. With No the grid does not change, so the recorded
    // question is what shows the press.
    editor.prompter.answer({false});

    // Through the window, as the keyboard's keys come.
    QTest::keyClick(editor.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const QList<Prompt> expected = questionTitle.isEmpty()
            ? QList<Prompt> {}
            : QList<Prompt> {{Prompt::YesNo, questionTitle, "Sind sie sicher?"}};
    QCOMPARE(editor.prompter.prompts, expected);
    QCOMPARE(editor.window.grid().wallCount(), wallsAfter);
    QCOMPARE(editor.endings, 0);
}

void tst_EditorWindow::heldEnterPressesOnce()
{
    Editor editor;
    QVERIFY(editor.show());
    QTRY_VERIFY(!editor.window.findChild<QTimer *>("Timer2")->isActive());
    QPushButton *invert = editor.button("Command3");
    invert->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), invert);

    QTest::keyPress(editor.window.windowHandle(), Qt::Key_Return);
    // The keyboard's repeats while the key is held.
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an automatic repeat. It is sent straight to the
        // button, where the first press went.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(invert, &repeat);
    }
    QTest::keyRelease(editor.window.windowHandle(), Qt::Key_Return);
    // Had the three repeats counted as well, four inversions would have led back to 0 walls.
    QCOMPARE(editor.window.grid().wallCount(), 397); // inverted once
}

void tst_EditorWindow::enterInTextBoxPressesNoButton()
{
    Editor editor;
    QVERIFY(editor.show());
    QTRY_VERIFY(!editor.window.findChild<QTimer *>("Timer2")->isActive());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    // Return and the keypad's Enter are different keys, and the second comes with the keypad
    // modifier; neither may press a button from the text box.
    QTest::keyClick(editor.window.windowHandle(), Qt::Key_Return);
    QTest::keyClick(editor.window.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(editor.prompter.prompts.isEmpty());
    QCOMPARE(editor.window.grid().wallCount(), 0);
    QCOMPARE(editor.textBox()->text(), QString("Text1"));
}

void tst_EditorWindow::ctrlShortcutsReachMenuFromTextBox_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("title");

    QTest::newRow("Ctrl+E") << QKeySequence("Ctrl+E") << "Ende";
    QTest::newRow("Ctrl+U") << QKeySequence("Ctrl+U") << "Über";
    QTest::newRow("Ctrl+H") << QKeySequence("Ctrl+H") << "Hilfe";
}

void tst_EditorWindow::ctrlShortcutsReachMenuFromTextBox()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, title);

    Editor editor;
    QVERIFY(editor.show());
    QTRY_COMPARE(QApplication::focusWidget(), editor.textBox());
    QTest::keySequence(editor.textBox(), keys);
    QCOMPARE(editor.prompter.prompts.size(), 1);
    QCOMPARE(editor.prompter.prompts.first().title, title);
    // The text must be untouched: a line edit has editing keys of its own, and on X11 Ctrl+U
    // deletes the whole line.
    QCOMPARE(editor.textBox()->text(), QString("Text1"));
}

void tst_EditorWindow::settingsAsksForSettings()
{
    Editor editor;
    QVERIFY(editor.show());
    int requests = 0;
    QObject::connect(&editor.window, &editor::EditorWindow::settingsRequested, &editor.window,
                     [&] { ++requests; });
    editor.action("einstell")->trigger();
    QCOMPARE(requests, 1);
    // The window only asks: the program hides it and shows the settings window
    // (tst_windowchanges).
    QVERIFY(editor.window.isVisible());
    QVERIFY(editor.prompter.prompts.isEmpty());
}

void tst_EditorWindow::startupFailureIsShown()
{
    ScriptedPrompter prompter;
    testsupport::ScriptedChooser chooser;
    testsupport::ScriptedLauncher launcher;
    // Declared outside the step, so that the window made in it still exists when the error is
    // shown.
    std::unique_ptr<editor::EditorWindow> window;
    const bool started = editor::runStartup(prompter, [&] {
        window = std::make_unique<editor::EditorWindow>(prompter, chooser, launcher);
        window->load();
        // Thrown after the window has been built and loaded; runStartup must catch it, show it
        // through the prompter and return false.
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    });
    QVERIFY(!started);
    const QString expected =
            QString("Error: %1 !  %2 .")
                    .arg(ENOENT)
                    .arg(QString::fromStdString(std::generic_category().message(ENOENT)));
    QCOMPARE(prompter.prompts, QList<Prompt>({{Prompt::Ok, "Error", expected}}));
    // Pins the text in full, with ENOENT as 2; the text put together above would follow any change
    // in the library's wording.
    QCOMPARE(expected, QString("Error: 2 !  No such file or directory ."));

    ScriptedPrompter outOfMemory;
    // bad_alloc carries no error number, so runStartup has to supply one: 8 on Windows, ENOMEM
    // elsewhere.
    QVERIFY(!editor::runStartup(outOfMemory, [] { throw std::bad_alloc(); }));
    QCOMPARE(outOfMemory.prompts.size(), 1);
#ifdef Q_OS_WIN
    const int outOfMemoryNumber = 8; // Windows' own ERROR_NOT_ENOUGH_MEMORY
#else
    const int outOfMemoryNumber = ENOMEM;
#endif
    // Only the start is compared, with the number and the separator; the wording after it is left
    // open.
    QVERIFY(outOfMemory.prompts.first().text.startsWith(
            QString("Error: %1 !  ").arg(outOfMemoryNumber)));
}

void tst_EditorWindow::startupSuccessShowsNothing()
{
    ScriptedPrompter prompter;
    int steps = 0;
    QVERIFY(editor::runStartup(prompter, [&] { ++steps; }));
    QCOMPARE(steps, 1);
    QVERIFY(prompter.prompts.isEmpty());
}

// Makes a QApplication, which widgets need; the moc output is included because the class with
// Q_OBJECT stands in a .cpp.
QTEST_MAIN(tst_EditorWindow)
#include "tst_editorwindow.moc"
