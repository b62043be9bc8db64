/*
 * Checks the editor's playing field through Qt's accessibility interfaces, as a screen reader
 * would use it: its table structure, the name of each cell, the announcements of changed names and
 * the press action. Most tests take their rows from a data function, build a fresh Editor, give it
 * a grid, change it and compare grid and names with the expected ones. An update handler installed
 * once at the start collects the announcements in two globals, which are cleared before each test
 * and again just before a change is measured. The editor's questions are answered from scripts, so
 * no box waits for a user.
 */
#include "accessiblefield.h"
#include "editorwindow.h"
#include "filecommands.h"
#include "gridview.h"
#include "editorfixture.h"
#include "gridtesting.h"
#include "messages.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using testsupport::Prompt;

namespace {

/** The cells whose names were announced as changed since the last clear, 0-based. */
std::set<int> gNameChanges;
/** Announcements of anything but a cell of the field. */
int gOtherNameChanges = 0;

// Both records are global because the update handler is a plain function with no test object to
// write to.
void clearAnnouncements()
{
    gNameChanges.clear();
    gOtherNameChanges = 0;
}

void recordUpdate(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::NameChanged)
        return;
    // A child index of -1 means the event concerns the field itself, which counts as another
    // announcement. The set keeps a cell once, however often it is announced.
    if (qobject_cast<editor::GridView *>(event->object()) && event->child() >= 0)
        gNameChanges.insert(event->child());
    else
        ++gOtherNameChanges;
}

/** The editor, and its field as assistive technology sees it. */
struct Editor : testsupport::EditorFixture
{
    QAccessibleInterface *accessibleField() const
    {
        // Qt keeps the interface in its own cache and owns it; callers must not delete it.
        return QAccessible::queryAccessibleInterface(field());
    }
    QAccessibleInterface *cell(model::CellNumber n) const
    {
        QAccessibleTableInterface *table = accessibleField()->tableInterface();
        // Cell numbers, rows and columns start at 1, the table's indexes at 0: cell 77 is row 4,
        // column 17, and is asked for as cellAt(3, 16).
        return table ? table->cellAt(model::RowOf(n) - 1, model::ColumnOf(n) - 1) : nullptr;
    }
    QString name(model::CellNumber n) const
    {
        QAccessibleInterface *c = cell(n);
        // The placeholder turns a cell that is not there into a failed comparison showing this
        // text, instead of a crash.
        return c ? c->text(QAccessible::Name) : QStringLiteral("<no cell>");
    }
    QStringList names() const
    {
        QStringList all;
        // The name of cell n lands at index n - 1, the same index the cell has as a child of the
        // field, so the list can be compared with the recorded announcements.
        for (model::CellNumber n = 1; n <= model::CellCount; ++n)
            all << name(n);
        return all;
    }
};

/** The walls `kept`, and every cell from 4 on but those in `except`. */
std::vector<int> fromFourOn(const std::vector<int> &kept, const std::set<int> &except)
{
    // With {1} kept and {10} left out this gives 1, 4 to 9 and 11 to 400. Cells 1 to 3 appear only
    // if they are in the kept list.
    std::vector<int> walls = kept;
    for (int n = 4; n <= model::CellCount; ++n) {
        if (!except.contains(n))
            walls.push_back(n);
    }
    return walls;
}

/** How a test changes the field. */
enum class Change { Click, PressAction, FillAll, EmptyAll, Invert, Load };

/** A level file with walls on 3, 21 and 400, for "Laden". */
QString gLevelFile;

/**
 * Makes the change as the user does; the questions it asks are answered Yes. A failure fails the
 * running test: the caller checks QTest::currentTestFailed().
 */
void applyChange(Editor &editor, Change change, model::CellNumber pressed)
{
    switch (change) {
    case Change::Click:
        QTest::mouseClick(
                editor.client(), Qt::LeftButton, {},
                editor::cellRect(model::RowOf(pressed), model::ColumnOf(pressed)).center());
        break;
    case Change::PressAction:
        // The action only queues the press; processing the events carries it out before the checks
        // below look at the result.
        editor.cell(pressed)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        break;
    case Change::FillAll:
        // The answer has to be in the script before the click, since the question comes up while
        // the click is being handled.
        editor.prompter.answer({true});
        editor.window.findChild<QPushButton *>("Command1")->click();
        break;
    case Change::EmptyAll:
        editor.prompter.answer({true});
        editor.window.findChild<QPushButton *>("Command2")->click();
        break;
    case Change::Invert:
        editor.window.findChild<QPushButton *>("Command3")->click();
        break;
    case Change::Load:
        // As with the questions, the file is chosen in advance, because triggering the action asks
        // for it at once.
        editor.chooser.answer({gLevelFile});
        editor.window.findChild<QAction *>("laden")->trigger();
        break;
    }
    // The script must be used up, so a question that was expected but never asked fails too, as
    // does one that was asked without an answer waiting.
    QVERIFY(editor.prompter.scriptUsedUp());
    QCOMPARE(editor.prompter.unscriptedQuestions, 0);
    // Only filling and emptying may ask anything. Pressing one of the cells 1 to 3 brings up a
    // message, so such a press would fail here; pressAction tests it instead.
    QCOMPARE(editor.prompter.prompts.size(),
             change == Change::FillAll || change == Change::EmptyAll ? 1 : 0);
    QCOMPARE(editor.chooser.unscripted, 0);
}

} // namespace

// Lets a Change be stored in a QVariant, which is how the test tables carry their values.
Q_DECLARE_METATYPE(Change)

class tst_AccessibleField : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once before all tests, init before
    // every data row, and a slot ending in _data fills the table for the test it is named after.
    void initTestCase();
    void init();

    void cellNames_data();
    void cellNames();

    void fieldIsTable();
    void cellsAreTableCells_data();
    void cellsAreTableCells();
    void cellUnderPoint();

    void namesFollowChanges_data();
    void namesFollowChanges();
    void namesAreAnnounced_data();
    void namesAreAnnounced();

    void pressAction_data();
    void pressAction();

private:
    // Holds the level file for "Laden" and deletes it together with the test object, so it
    // outlives every test that loads it.
    QTemporaryDir mFolder;
};

void tst_AccessibleField::initTestCase()
{
    // Editor windows come and go with each test; closing the last one must not quit the
    // application the next test needs.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mFolder.isValid());
    gLevelFile = mFolder.filePath("RAUM.KVR");
    // The walls stand in the file as 400, 3, 21, out of order, so loading is also shown not to
    // depend on their order.
    QVERIFY(testsupport::writeFile(gLevelFile, "400\r3\r21\r\r\n"));
    // Qt sends the field's events only while assistive technology listens; on the
    // accessibility bus it soon does.
    QAccessible::installUpdateHandler(recordUpdate);
    // With this variable set, the run waits up to ten seconds for assistive technology to connect.
    // Otherwise namesAreAnnounced could find it inactive and be skipped.
    if (qEnvironmentVariableIsSet("ZIZORAVIR_ACCESSIBILITY_BUS"))
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
}

void tst_AccessibleField::init()
{
    clearAnnouncements();
}

void tst_AccessibleField::cellNames_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("wall");
    QTest::addColumn<QString>("name");

    QTest::newRow("wall") << 1 << 4 << true << "Zeile 1, Spalte 4: Mauer";
    QTest::newRow("empty") << 1 << 4 << false << "Zeile 1, Spalte 4: leer";
    QTest::newRow("last cell, wall") << 20 << 20 << true << "Zeile 20, Spalte 20: Mauer";
    QTest::newRow("row 2, empty") << 2 << 1 << false << "Zeile 2, Spalte 1: leer";
    QTest::newRow("row 12, column 7") << 12 << 7 << true << "Zeile 12, Spalte 7: Mauer";
    // Cells 1 to 3 are called "Start" whether or not they hold a wall, so a wall set there does
    // not change the name.
    QTest::newRow("start cell 1") << 1 << 1 << false << "Zeile 1, Spalte 1: Start";
    QTest::newRow("start cell 3") << 1 << 3 << false << "Zeile 1, Spalte 3: Start";
    QTest::newRow("start cell with a wall") << 1 << 2 << true << "Zeile 1, Spalte 2: Start";
}

void tst_AccessibleField::cellNames()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, wall);
    QFETCH(QString, name);

    QCOMPARE(editor::cellAccessibleName(row, column, wall), name);

    // The same name, read from the field of a window whose grid has this cell alone a wall.
    Editor editor;
    // Row 12, column 7 becomes cell 11 * 20 + 7 = 227.
    const model::CellNumber n = model::cellAt(row, column);
    editor.setGrid(wall ? testsupport::gridWith({n}) : model::LevelGrid());
    QCOMPARE(editor.name(n), name);
}

void tst_AccessibleField::fieldIsTable()
{
    Editor editor;
    QAccessibleInterface *field = editor.accessibleField();
    QVERIFY(field);
    QVERIFY(field->isValid());
    QCOMPARE(field->role(), QAccessible::Table);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Spielfeld"));
    QCOMPARE(field->object(), editor.field());
    // The 400 cells are direct children of the table, 20 rows of 20, with no row objects in
    // between.
    QCOMPARE(field->childCount(), 400);

    QAccessibleTableInterface *table = field->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 20);
    QCOMPARE(table->columnCount(), 20);
    // Indexes start at 0, so 20 is already one past the last row or column. Outside the table the
    // answer is null, not a neighbouring cell.
    QCOMPARE(table->cellAt(-1, 0), nullptr);
    QCOMPARE(table->cellAt(0, 20), nullptr);
    QCOMPARE(table->cellAt(20, 0), nullptr);
    QCOMPARE(table->selectedCellCount(), 0);

    // The window's tree leads to the field.
    QAccessibleInterface *parent = field->parent();
    QVERIFY(parent);
    // indexOfChild gives -1 for an object that is not a child, so this checks the link downwards
    // as well as the one upwards.
    QVERIFY(parent->indexOfChild(field) >= 0);
}

void tst_AccessibleField::cellsAreTableCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("top left") << 1 << 1;
    QTest::newRow("row 1, column 4") << 1 << 4;
    QTest::newRow("row 2, column 1") << 2 << 1;
    QTest::newRow("row 9, column 15") << 9 << 15;
    QTest::newRow("bottom right") << 20 << 20;
}

void tst_AccessibleField::cellsAreTableCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    Editor editor;
    QAccessibleInterface *field = editor.accessibleField();
    // Children count row by row from 0: row 9, column 15 has index 8 * 20 + 14 = 174.
    const int index = (row - 1) * 20 + (column - 1);

    QAccessibleInterface *cell = field->tableInterface()->cellAt(row - 1, column - 1);
    QVERIFY(cell);
    QVERIFY(cell->isValid());
    QCOMPARE(cell->role(), QAccessible::Cell);
    // Asked for again, by either way, it is the same cell.
    QCOMPARE(field->child(index), cell);
    // These comparisons are of pointers: the field must hand out the same interface object each
    // time, not an equal new one.
    QCOMPARE(field->tableInterface()->cellAt(row - 1, column - 1), cell);
    QCOMPARE(field->indexOfChild(cell), index);
    QCOMPARE(cell->parent(), field);
    QCOMPARE(cell->childCount(), 0);

    QAccessibleTableCellInterface *tableCell = cell->tableCellInterface();
    QVERIFY(tableCell);
    QCOMPARE(tableCell->rowIndex(), row - 1);
    QCOMPARE(tableCell->columnIndex(), column - 1);
    QCOMPARE(tableCell->rowExtent(), 1);
    QCOMPARE(tableCell->columnExtent(), 1);
    QCOMPARE(tableCell->table(), field);

    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    // Pressing is the only action a cell offers; pressAction checks that another one has no
    // effect.
    QCOMPARE(actions->actionNames(), QStringList({QAccessibleActionInterface::pressAction()}));

    // Its place on the screen is the square the field paints.
    const QRect square = editor::cellRect(row, column);
    // Accessible rectangles are in screen coordinates, while cellRect counts from the field's
    // corner.
    QCOMPARE(cell->rect(), QRect(editor.field()->mapToGlobal(square.topLeft()), square.size()));
}

void tst_AccessibleField::cellUnderPoint()
{
    Editor editor;
    QAccessibleInterface *field = editor.accessibleField();
    const QPoint centre = editor.field()->mapToGlobal(editor::cellRect(7, 13).center());
    QAccessibleInterface *cell = field->childAt(centre.x(), centre.y());
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Zeile 7, Spalte 13: leer"));
    // One pixel left of and above the field's corner, the nearest point diagonally outside it.
    const QPoint outside = editor.field()->mapToGlobal(QPoint(-1, -1));
    QCOMPARE(field->childAt(outside.x(), outside.y()), nullptr);
}

void tst_AccessibleField::namesFollowChanges_data()
{
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<Change>("change");
    // The cell to click or press; the changes that affect the whole field ignore it and carry 0.
    QTest::addColumn<int>("pressed");
    QTest::addColumn<std::vector<int>>("after");
    // The one cell whose name is compared with the text written out in the next column; the others
    // are checked against names worked out from the grid.
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("name");

    // "Alles füllen", "Alles lehren" and "Umkehren" leave cells 1..3 alone.
    QTest::newRow("click on an empty cell")
            << std::vector<int>({5}) << Change::Click << 77 << std::vector<int>({5, 77}) << 77
            << "Zeile 4, Spalte 17: Mauer";
    QTest::newRow("click on a wall") << std::vector<int>({5, 77}) << Change::Click << 77
                                     << std::vector<int>({5}) << 77 << "Zeile 4, Spalte 17: leer";
    QTest::newRow("press action on an empty cell")
            << std::vector<int>({5}) << Change::PressAction << 400 << std::vector<int>({5, 400})
            << 400 << "Zeile 20, Spalte 20: Mauer";
    QTest::newRow("press action on a wall") << std::vector<int>({5}) << Change::PressAction << 5
                                            << std::vector<int>() << 5 << "Zeile 1, Spalte 5: leer";
    // Cell 10 is a wall already and stays one; cell 2 keeps its wall as a start cell, and 1 and 3
    // get none.
    QTest::newRow("Alles füllen") << std::vector<int>({2, 10}) << Change::FillAll << 0
                                  << fromFourOn({2}, {}) << 21 << "Zeile 2, Spalte 1: Mauer";
    QTest::newRow("Alles füllen, start cell")
            << std::vector<int>({2, 10}) << Change::FillAll << 0 << fromFourOn({2}, {}) << 3
            << "Zeile 1, Spalte 3: Start";
    QTest::newRow("Alles lehren") << std::vector<int>({2, 10, 400}) << Change::EmptyAll << 0
                                  << std::vector<int>({2}) << 10 << "Zeile 1, Spalte 10: leer";
    QTest::newRow("Alles lehren, start cell with a wall")
            << std::vector<int>({2, 10, 400}) << Change::EmptyAll << 0 << std::vector<int>({2}) << 2
            << "Zeile 1, Spalte 2: Start";
    // Cell 10 loses its wall and the other cells from 4 on gain one, while start cell 1 keeps its
    // own.
    QTest::newRow("Umkehren") << std::vector<int>({1, 10}) << Change::Invert << 0
                              << fromFourOn({1}, {10}) << 10 << "Zeile 1, Spalte 10: leer";
    QTest::newRow("Umkehren, empty cell")
            << std::vector<int>({1, 10}) << Change::Invert << 0 << fromFourOn({1}, {10}) << 11
            << "Zeile 1, Spalte 11: Mauer";
    // Loading replaces the whole grid, start cells included: 2 loses its wall and 3 gains one.
    QTest::newRow("Laden") << std::vector<int>({2, 10}) << Change::Load << 0
                           << std::vector<int>({3, 21, 400}) << 21 << "Zeile 2, Spalte 1: Mauer";
    QTest::newRow("Laden, emptied cell")
            << std::vector<int>({2, 10}) << Change::Load << 0 << std::vector<int>({3, 21, 400})
            << 10 << "Zeile 1, Spalte 10: leer";
}

void tst_AccessibleField::namesFollowChanges()
{
    QFETCH(std::vector<int>, before);
    QFETCH(Change, change);
    QFETCH(int, pressed);
    QFETCH(std::vector<int>, after);
    QFETCH(int, shown);
    QFETCH(QString, name);
    Editor editor;
    editor.setGrid(testsupport::gridWith(before));

    applyChange(editor, change, pressed);
    // A failed check inside applyChange leaves only that function, so without this the test would
    // go on with a change that did not happen as planned.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor.name(shown), name);

    // The grid is compared first, because the loop below takes the expected names from it and
    // would otherwise agree with a wrong grid.
    QVERIFY(editor.window.grid() == testsupport::gridWith(after));
    for (model::CellNumber n = 1; n <= model::CellCount; ++n) {
        QCOMPARE(editor.name(n),
                 editor::cellAccessibleName(model::RowOf(n), model::ColumnOf(n),
                                            editor.window.grid().isWall(n)));
    }
}

void tst_AccessibleField::namesAreAnnounced_data()
{
    // Skipping in the data function skips the test as a whole; without a listener no event would
    // arrive and every row would fail.
    if (!QAccessible::isActive())
        QSKIP("Changes are announced only while assistive technology listens (on Linux: the "
              "_atspi run)");
    namesFollowChanges_data();
}

void tst_AccessibleField::namesAreAnnounced()
{
    QFETCH(std::vector<int>, before);
    QFETCH(Change, change);
    QFETCH(int, pressed);
    Editor editor;
    editor.setGrid(testsupport::gridWith(before));
    const QStringList namesBefore = editor.names();
    // Cleared only after the grid is set, so that announcements made by the preparation do not
    // count as part of the change.
    clearAnnouncements();

    applyChange(editor, change, pressed);
    if (QTest::currentTestFailed())
        return;

    // Each cell whose name changed says so, and no other.
    const QStringList namesAfter = editor.names();
    // Only names count, not walls. Loading 3, 21 and 400 over 2 and 10 changes five walls, but 2
    // and 3 are still called "Start", so the set holds the indexes 9, 20 and 399.
    std::set<int> changed;
    for (int index = 0; index < model::CellCount; ++index) {
        if (namesAfter.at(index) != namesBefore.at(index))
            changed.insert(index);
    }
    // Without this a row that changes nothing would pass by comparing two empty sets.
    QVERIFY(!changed.empty());
    QCOMPARE(gNameChanges, changed);
    QCOMPARE(gOtherNameChanges, 0);
}

void tst_AccessibleField::pressAction_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<std::vector<int>>("after");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Prompt>>("prompts");

    QTest::newRow("wall") << 45 << std::vector<int>({45, 46}) << std::vector<int>({46})
                          << "Zeile 3, Spalte 5: leer" << QList<Prompt>();
    QTest::newRow("empty cell") << 46 << std::vector<int>({45}) << std::vector<int>({45, 46})
                                << "Zeile 3, Spalte 6: Mauer" << QList<Prompt>();
    QTest::newRow("last cell") << 400 << std::vector<int>() << std::vector<int>({400})
                               << "Zeile 20, Spalte 20: Mauer" << QList<Prompt>();
    // Pressing a start cell leaves the grid alone and brings up a message instead, with or without
    // a wall there.
    QTest::newRow("start cell") << 2 << std::vector<int>({45}) << std::vector<int>({45})
                                << "Zeile 1, Spalte 2: Start"
                                << QList<Prompt>({testsupport::StartCellMessage});
    QTest::newRow("start cell with a wall")
            << 3 << std::vector<int>({3}) << std::vector<int>({3}) << "Zeile 1, Spalte 3: Start"
            << QList<Prompt>({testsupport::StartCellMessage});
}

void tst_AccessibleField::pressAction()
{
    QFETCH(int, pressed);
    QFETCH(std::vector<int>, before);
    QFETCH(std::vector<int>, after);
    QFETCH(QString, name);
    QFETCH(QList<Prompt>, prompts);
    Editor editor;
    editor.setGrid(testsupport::gridWith(before));
    QAccessibleActionInterface *actions = editor.cell(pressed)->actionInterface();
    QVERIFY(actions);

    // The press comes once the call has returned, so that a message box does not hold it up.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Checked before any event is processed: neither the grid nor the prompts may have changed
    // while doAction was running.
    QVERIFY(editor.window.grid() == testsupport::gridWith(before));
    QCOMPARE(editor.prompter.prompts, QList<Prompt>());
    // Both checks run the event loop until they hold. An ordinary cell expects no prompt, so the
    // wait is for the grid; a start cell's grid stays as it was, so the wait is for the message.
    QTRY_COMPARE(editor.prompter.prompts, prompts);
    QTRY_VERIFY(editor.window.grid() == testsupport::gridWith(after));
    QCOMPARE(editor.name(pressed), name);

    // The same as a click on the cell: a click now undoes the press.
    QTest::mouseClick(editor.client(), Qt::LeftButton, {},
                      editor::cellRect(model::RowOf(pressed), model::ColumnOf(pressed)).center());
    // In the "wall" row the press turns 45 and 46 into 46 alone, and the click brings 45 back. On
    // a start cell the grid is the same before and after.
    QVERIFY(editor.window.grid() == testsupport::gridWith(prompts.isEmpty() ? before : after));
    // The click on a start cell repeats the message, making two; other cells still have none.
    QCOMPARE(editor.prompter.prompts.size(), prompts.size() * 2);

    // Any other action does nothing.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // Gives a press that was queued by mistake the chance to arrive before the grid and prompts
    // are compared again.
    QCoreApplication::processEvents();
    QVERIFY(editor.window.grid() == testsupport::gridWith(prompts.isEmpty() ? before : after));
    QCOMPARE(editor.prompter.prompts.size(), prompts.size() * 2);
}

// Supplies main with the application object that widgets need. As the test class is declared in a
// source file, its generated meta-object code has to be included after it.
QTEST_MAIN(tst_AccessibleField)
#include "tst_accessiblefield.moc"
