/*
 * Checks the program's file dialogs by operating the real Qt dialog inside the test process. A
 * test first creates a DialogUser with one step per expected dialog, then calls the chooser, which
 * blocks until its dialog closes. The timer of DialogUser fires in the dialog's own event loop,
 * hands the dialog to the current step, and the step closes it so that the call can return. Steps
 * store what they saw in local variables of the test, which are compared after the call, together
 * with allStepsDone() and the count of unexpected dialogs. Started with two special arguments, the
 * program shows one dialog and prints its contents instead of running the tests.
 */
#include "tst_filechooser.h"

#include "filechooser.h"
#include "filecommands.h"
#include "launcher.h"
#include "leveldocument.h"
#include "levelgrid.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

/**
 * Plays the user at the real dialog. Each step is given the open dialog at every look until it
 * returns true, by which time it has closed the dialog. Message boxes are recorded and closed;
 * a dialog that no step expects is counted and cancelled.
 */
class DialogUser : public QObject
{
public:
    using Step = std::function<bool(QFileDialog &)>;

    // The timer and the clock start here, so the object must exist before the call that opens the
    // dialog. The 20 second limit in look() runs from this moment and covers all the steps
    // together, not each one.
    explicit DialogUser(QList<Step> steps)
        : mSteps(std::move(steps))
    {
        connect(&mTimer, &QTimer::timeout, this, &DialogUser::look);
        mTimer.start(10);
        mClock.start();
    }

    QStringList messages;
    int unexpected = 0;
    // False when a dialog that a step was waiting for did not open, or when its step kept
    // returning false. Without this check such a test could pass on variables that were not
    // filled.
    bool allStepsDone() const { return mNext == mSteps.size(); }

private:
    // Runs every 10 ms while an event loop is active. It handles a message box before it tests
    // mActing, because a box may open while a step is still busy, for example inside the Return
    // key press of type(); the box has to be closed for that step to go on.
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // A dialog that is already hidden is on its way out and must not use up the next step.
        // While mActing is set, a step is scheduled or running, and a second one must not start
        // inside it.
        if (!dialog || !dialog->isVisible() || mActing)
            return;
        // This test also keeps mNext a valid index for the call below, since mNext cannot change
        // while mActing is set. After 20 seconds each further dialog is cancelled, so the blocked
        // chooser call returns and the test fails instead of hanging.
        if (mNext == mSteps.size() || mClock.elapsed() > 20000) {
            ++unexpected;
            dialog->reject();
            return;
        }
        // The step runs after this look has returned, so that the timer can look again, and
        // answer a message box, while the step waits in one.
        mActing = true;
        // The dialog may be destroyed before the zero timer fires, and the QPointer is then null.
        // In that case no step is used up, and the same step gets the next dialog.
        QTimer::singleShot(0, this, [this, target = QPointer<QFileDialog>(dialog)] {
            // A step that returns false stays current and is called again at a later look. This is
            // how steps wait for a folder listing without blocking the event loop that loads it.
            if (target && mSteps[mNext](*target))
                ++mNext;
            mActing = false;
        });
    }

    QList<Step> mSteps;
    qsizetype mNext = 0;
    bool mActing = false;
    QTimer mTimer;
    QElapsedTimer mClock;
};

DialogUser::Step type(const QString &text)
{
    return [text](QFileDialog &dialog) {
        // The object name belongs to Qt's own dialog widget; a native dialog has no such child. If
        // the box is not found, the step returns false and is tried again.
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return false;
        // The name box starts with its text selected, so the first key replaces the pattern and no
        // clearing is needed. Return then accepts the dialog.
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    };
}

DialogUser::Step cancel()
{
    return [](QFileDialog &dialog) {
        dialog.reject();
        return true;
    };
}

/** Looks at the dialog, then cancels it. */
DialogUser::Step lookThenCancel(std::function<void(QFileDialog &)> look)
{
    // The callback runs while the dialog is still open. Callbacks that capture by reference write
    // into variables of the test, which must outlive the chooser call.
    return [look](QFileDialog &dialog) {
        look(dialog);
        dialog.reject();
        return true;
    };
}

QStringList listedNames(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!view || !view->model())
        return names;
    // Rows are counted below the view's root index, which is the folder on show, not below the
    // root of the model.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    // Sorting makes the result independent of the order in the view. It compares character codes,
    // so capitals come first: RAUM2.KVR stands before raum1.kvr.
    names.sort();
    return names;
}

// FileCommands needs a launcher to be constructed. This one starts nothing and reports failure.
class NoLauncher : public editor::Launcher
{
public:
    bool startNewCopy() override { return false; }
};

/** The detail list's row of the named file, or -1 while it is not listed. */
int rowOf(const QTreeView &view, const QString &name)
{
    // The model is tested in the loop condition, so a view without a model gives -1 as well.
    const QAbstractItemModel *model = view.model();
    const QModelIndex root = view.rootIndex();
    for (int row = 0; model && row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() == name)
            return row;
    }
    return -1;
}

/** Looks at the dialog once the detail list shows `name` (or time is up), then cancels it. */
DialogUser::Step lookAtListed(const QString &name, std::function<void(QFileDialog &)> look)
{
    // Steps are copied into std::function objects, so the clock is shared to let all copies
    // measure the same wait. It starts at the first look, not when the step is created.
    auto clock = std::make_shared<QElapsedTimer>();
    return [=](QFileDialog &dialog) {
        if (!clock->isValid())
            clock->start();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        // After 10 seconds the callback runs even though the name is missing, so it must cope with
        // rowOf() returning -1. The wait is shorter than the 20 seconds of DialogUser, so the step
        // normally ends by itself and the test can report what was missing.
        if ((!view || rowOf(*view, name) < 0) && clock->elapsed() < 10000)
            return false;
        look(dialog);
        dialog.reject();
        return true;
    };
}

/** Plain text as long as the first example level, 754 bytes. */
const QByteArray LevelBytes = QByteArray("12\r").repeated(251) + "\n";
// A fixed time keeps the date column the same on each run. Without a time zone argument, QDateTime
// takes it as local time.
const QDateTime LevelTime(QDate(2026, 12, 20), QTime(6, 22, 1));

} // namespace

bool writeLevelFolder(const QString &folder)
{
    if (!testsupport::writeFile(QDir(folder).filePath("RAUM1.KVR"), LevelBytes))
        return false;
    // The time is set after the content is written, because writing would renew it. setFileTime()
    // needs an open file, and ReadWrite opens it without emptying it, as WriteOnly would.
    QFile level(QDir(folder).filePath("RAUM1.KVR"));
    return level.open(QIODevice::ReadWrite)
            && level.setFileTime(LevelTime, QFileDevice::FileModificationTime)
            && QDir(folder).mkpath("Ordner");
}

namespace {

/**
 * Asks for a name to open in the current folder, which writeLevelFolder filled. Prints the
 * detail list's column titles, the size and date of RAUM1.KVR and the name that came back; the
 * user has gone into Ordner and typed NEU.KVR.
 */
int useDialogOnce(bool programSettings)
{
    // This has to come before the chooser creates its dialog, so that the dialog is built under
    // the chosen settings.
    if (programSettings)
        editor::discardQtSettings();
    QStringList shown;
    DialogUser user({[&](QFileDialog &dialog) {
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return false;
        const int row = rowOf(*view, "RAUM1.KVR");
        // The folder is read in the background, so the step returns false until RAUM1.KVR has a
        // row.
        if (row < 0)
            return false;
        for (int column = 0; column < 4; ++column)
            shown << view->model()->headerData(column, Qt::Horizontal).toString();
        // Column 1 is the size and column 3 the date. With the four titles before them and the
        // returned name after them, a complete run prints seven lines.
        for (int column : {1, 3})
            shown << view->model()->index(row, column, view->rootIndex()).data().toString();
        dialog.setDirectory(QDir::current().filePath("Ordner"));
        return type("NEU.KVR")(dialog);
    }});
    editor::DialogFileChooser chooser;
    shown << chooser.askOpenName().value_or("<cancelled>");
    std::fputs(qUtf8Printable(shown.join('\n') + '\n'), stdout);
    // The exit code is 0 if the step ran to its end and no other dialog appeared. After a timeout
    // the output holds just "<cancelled>" and the code is 1.
    return user.allStepsDone() && user.unexpected == 0 ? 0 : 1;
}

} // namespace

void tst_FileChooser::initTestCase()
{
    // A closing dialog is often the last visible window. Qt would then ask the application to
    // quit, which could end the event loop of a following dialog.
    QApplication::setQuitOnLastWindowClosed(false);
    // The dialogs shown here note nothing in the home of whoever runs this program.
    editor::discardQtSettings();
}

void tst_FileChooser::init()
{
    // QtTest calls init() and cleanup() around each data row, so every row gets its own folder.
    // Tests that compare the whole folder content depend on this.
    mFolder = std::make_unique<testsupport::CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_FileChooser::cleanup()
{
    mFolder.reset();
}

void tst_FileChooser::dialogDesign_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("accept");
    QTest::newRow("save") << true << "Speichern unter"
                          << "Speichern";
    QTest::newRow("open") << false << "Öffnen"
                          << "Öffnen";
}

void tst_FileChooser::dialogDesign()
{
    QFETCH(bool, saving);
    QFETCH(QString, title);
    QFETCH(QString, accept);

    const auto dialog = editor::createFileDialog(
            nullptr, saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen, mFolder->path());
    // The steps find widgets by their object names, which works only with Qt's own dialog.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // Hides the pattern in the type box: the filter "Räume für Kavro 1.00 (*.KVR)" is shown there
    // as "Räume für Kavro 1.00", as checked below.
    QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
    QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user enter a name that does not exist, for opening too. With ExistingFile,
    // Qt would show a message and keep the dialog open for FEHLT.KVR.
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    // With no default suffix a typed "level" comes back as "level", not as "level.KVR".
    QCOMPARE(dialog->defaultSuffix(), QString());
    QCOMPARE(dialog->nameFilters(), QStringList({"Räume für Kavro 1.00 (*.KVR)"}));
    auto *filterBox = dialog->findChild<QComboBox *>("fileTypeCombo");
    QVERIFY(filterBox);
    QCOMPARE(filterBox->currentText(), QString("Räume für Kavro 1.00"));
    QCOMPARE(dialog->directory().absolutePath(), QDir(mFolder->path()).absolutePath());
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->labelText(QFileDialog::LookIn), QString("Suchen in:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileName), QString("Dateiname:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileType), QString("Dateityp:"));
    QCOMPARE(dialog->labelText(QFileDialog::Accept), accept);
    QCOMPARE(dialog->labelText(QFileDialog::Reject), QString("Abbrechen"));

    QStringList tips;
    for (const char *name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                             "listModeButton", "detailModeButton"}) {
        auto *button = dialog->findChild<QToolButton *>(name);
        // The button name is the failure message, so a report tells which of the buttons was not
        // found.
        QVERIFY2(button, name);
        tips << button->toolTip();
    }
    QCOMPARE(tips,
             QStringList({"Zurück", "Vorwärts", "Übergeordnetes Verzeichnis",
                          "Neuen Ordner erstellen", "Liste", "Details"}));
}

void tst_FileChooser::shownDialogIsGerman_data()
{
    dialogDesign_data();
}

void tst_FileChooser::shownDialogIsGerman()
{
    QFETCH(bool, saving);
    QFETCH(QString, title);
    QFETCH(QString, accept);

    QStringList seen;
    // dialogDesign() asks the dialog object before it is shown; here the texts are read from the
    // visible widgets, so a text that changes on showing is noticed too.
    DialogUser user({lookThenCancel([&](QFileDialog &dialog) {
        seen << dialog.windowTitle();
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog.findChild<QLabel *>(name);
            seen << (label ? label->text() : QString("<none>"));
        }
        auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
        for (QAbstractButton *button : buttons->buttons())
            seen << button->text();
        seen << dialog.findChild<QLineEdit *>("fileNameEdit")->text();
        seen << dialog.findChild<QLineEdit *>("fileNameEdit")->selectedText();
        seen << dialog.findChild<QComboBox *>("fileTypeCombo")->currentText();
    })});
    editor::DialogFileChooser chooser;
    QCOMPARE(saving ? chooser.askSaveName() : chooser.askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());
    // The name box holds the pattern, selected: the user types a name over it or cancels.
    QCOMPARE(seen,
             QStringList({title, "Suchen in:", "Dateiname:", "Dateityp:", accept, "Abbrechen",
                          "*.KVR", "*.KVR", "Räume für Kavro 1.00"}));
}

void tst_FileChooser::returnsTypedNames_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed");

    // RAUM.KVR is there: the save dialog asks nothing about it.
    QTest::newRow("save over an existing file") << true << "RAUM.KVR";
    // The three save rows pin down that the name is returned exactly as typed: nothing is added
    // and the case is not changed.
    QTest::newRow("save without extension gets none") << true << "level";
    QTest::newRow("save lower-case extension kept") << true << "neu.kvr";
    QTest::newRow("open a missing file") << false << "FEHLT.KVR";
    QTest::newRow("open an existing file") << false << "RAUM.KVR";
    QTest::newRow("open without extension") << false << "RAUM";
}

void tst_FileChooser::returnsTypedNames()
{
    QFETCH(bool, saving);
    QFETCH(QString, typed);

    QVERIFY(testsupport::writeFile(at("RAUM.KVR"), "4\r\r\n"));
    DialogUser user({type(typed)});
    editor::DialogFileChooser chooser;
    const std::optional<QString> name = saving ? chooser.askSaveName() : chooser.askOpenName();

    QCOMPARE(name.value_or("<cancelled>"), at(typed));
    // Neither a question about overwriting RAUM.KVR nor a warning about the absent FEHLT.KVR may
    // appear. DialogUser would have recorded the text of either one.
    QCOMPARE(user.messages, QStringList());
    QCOMPARE(user.unexpected, 0);
    QVERIFY(user.allStepsDone());
    // Asking for a name must not touch the disk: RAUM.KVR is still there, and no file was created
    // for a new name such as "level".
    QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files), QStringList({"RAUM.KVR"}));
}

void tst_FileChooser::cancelReturnsNothing_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
}

void tst_FileChooser::cancelReturnsNothing()
{
    QFETCH(bool, saving);
    DialogUser user({cancel()});
    editor::DialogFileChooser chooser;
    QCOMPARE(saving ? chooser.askSaveName() : chooser.askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());
    QCOMPARE(user.unexpected, 0);
}

void tst_FileChooser::windowsChooserShowsOverIt_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("Speichern") << true;
    QTest::newRow("Laden") << false;
}

void tst_FileChooser::windowsChooserShowsOverIt()
{
    QFETCH(bool, saving);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editor::DialogFileChooser programs;
    const std::unique_ptr<editor::FileChooser> chooser = programs.forWindow(&window);

    // It starts as null, so the comparison at the end fails if the step did not run. The parent is
    // read inside the step, while the dialog is sure to exist.
    QWidget *owner = nullptr;
    DialogUser user({[&owner](QFileDialog &dialog) {
        owner = dialog.parentWidget();
        dialog.reject();
        return true;
    }});
    QCOMPARE(saving ? chooser->askSaveName() : chooser->askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());
    QCOMPARE(user.unexpected, 0);
    QCOMPARE(owner, &window);
}

void tst_FileChooser::listsLevelFilesOfAnyCase()
{
    // The first three names match the filter whatever their case. DATEN.DAT and raum.kvr.txt must
    // stay hidden, the latter because .kvr is not at its end.
    for (const char *name : {"raum1.kvr", "RAUM2.KVR", "Mixed.Kvr", "DATEN.DAT", "raum.kvr.txt"})
        QVERIFY(testsupport::writeFile(at(name), "4\r\r\n"));
    QVERIFY(QDir(mFolder->path()).mkdir("Ordner"));

    QStringList listed;
    const QStringList expected({"Mixed.Kvr", "Ordner", "RAUM2.KVR", "raum1.kvr"});
    QElapsedTimer clock;
    clock.start();
    // The folder is read in the background: look until it is complete or time is up.
    DialogUser user({[&](QFileDialog &dialog) {
        // Each look overwrites the list, so after 10 seconds the comparison below reports the last
        // state seen.
        listed = listedNames(dialog);
        if (listed != expected && clock.elapsed() < 10000)
            return false;
        dialog.reject();
        return true;
    }});
    editor::DialogFileChooser chooser;
    QCOMPARE(chooser.askOpenName(), std::nullopt);
    QCOMPARE(listed, expected);
}

void tst_FileChooser::nextDialogStartsWhereLastNameWas()
{
    QVERIFY(QDir(mFolder->path()).mkdir("Ordner"));
    QString firstFolder;
    QString secondFolder;
    // Three dialogs of one chooser: the first is cancelled in the starting folder, the second
    // returns a name from Ordner, and the third must open in Ordner. The second saves and the
    // third opens, so both kinds share the remembered folder.
    DialogUser user(
            {lookThenCancel([&](QFileDialog &d) { firstFolder = d.directory().absolutePath(); }),
             [&](QFileDialog &d) {
                 // The user goes into the folder, then types a name.
                 d.setDirectory(at("Ordner"));
                 return type("RAUM.KVR")(d);
             },
             lookThenCancel([&](QFileDialog &d) { secondFolder = d.directory().absolutePath(); })});
    editor::DialogFileChooser chooser;
    QCOMPARE(chooser.askOpenName(), std::nullopt);
    QCOMPARE(chooser.askSaveName().value_or("<none>"), at("Ordner/RAUM.KVR"));
    QCOMPARE(chooser.askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());
    QCOMPARE(firstFolder, QDir::current().absolutePath());
    QCOMPARE(secondFolder, at("Ordner"));
    // The program's own current folder, where the game's level list lies, stays.
    QCOMPARE(QDir::currentPath(), QDir(mFolder->path()).absolutePath());
}

void tst_FileChooser::typedPatternShowsDialogAgain()
{
    // Qt's dialog returns a typed pattern as a name; the program must not save under it.
    testsupport::ScriptedPrompter prompter;
    document::LevelDocument level;
    level.setWall(4, true);
    editor::DialogFileChooser chooser;
    NoLauncher launcher;
    editor::FileCommands commands(prompter, level, chooser, launcher);

    // Each pattern, one with a star and one with a question mark, must bring up a further dialog;
    // cancelling the third ends saveLevel(). If a pattern were taken as a name, steps would be
    // left over and allStepsDone() would be false.
    DialogUser user({type("*.KVR"), type("R?UM.KVR"), cancel()});
    commands.saveLevel();

    QVERIFY(user.allStepsDone());
    QCOMPARE(user.unexpected, 0);
    QCOMPARE(prompter.prompts, QList<testsupport::Prompt>());
    // The folder starts empty and must stay so, which shows that nothing was saved under any name.
    QCOMPARE(QDir(mFolder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_FileChooser::columnsReadInFull_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("name") << 0;
    QTest::newRow("size") << 1;
    QTest::newRow("type") << 2;
    QTest::newRow("date") << 3;
}

void tst_FileChooser::columnsReadInFull()
{
    QFETCH(int, column);
    QVERIFY(writeLevelFolder(mFolder->path()));

    int width = -1;
    int titleWidth = -1;
    int entriesWidth = -1;
    int titleTextWidth = -1;
    int levelTextWidth = -1;
    int listWidth = -1;
    int shownWidth = -1;
    QString levelText;
    DialogUser user({lookAtListed("RAUM1.KVR", [&](QFileDialog &dialog) {
        auto *view = dialog.findChild<QTreeView *>("treeView");
        const QHeaderView *header = view->header();
        // If the file is not listed, the row is -1, the index is invalid and levelText stays
        // empty.
        const QModelIndex level =
                view->model()->index(rowOf(*view, "RAUM1.KVR"), column, view->rootIndex());
        levelText = level.data().toString();
        width = header->sectionSize(column);
        // What the header and the list would need for the title and every listed entry.
        titleWidth = header->sectionSizeHint(column);
        // QTreeView makes sizeHintForColumn() protected, while it is public in the base class. The
        // cast allows the call, and being virtual it still runs the QTreeView version.
        entriesWidth = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
        // The bare text widths are measured separately, so the test does not rely on the size
        // hints alone.
        titleTextWidth = view->fontMetrics().horizontalAdvance(
                view->model()->headerData(column, Qt::Horizontal).toString());
        levelTextWidth = view->fontMetrics().horizontalAdvance(levelText);
        listWidth = header->length();
        shownWidth = view->viewport()->width();
    })});
    editor::DialogFileChooser chooser;
    QCOMPARE(chooser.askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());

    // This must come before the width checks: values that were not filled are still -1, and -1 >=
    // -1 would pass.
    QVERIFY2(!levelText.isEmpty(), "RAUM1.KVR was not listed");
    QCOMPARE_GE(width, titleTextWidth);
    QCOMPARE_GE(width, levelTextWidth);
    QCOMPARE_GE(width, titleWidth);
    QCOMPARE_GE(width, entriesWidth);
    // All four columns stand side by side in the list.
    QCOMPARE_LE(listWidth, shownWidth);
}

// The tests start this program again to see the dialog under another home or language.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program name and two arguments make three. Any other command line goes to QtTest, which
    // reads its own options from it.
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String(UseDialogOnce))
        return useDialogOnce(arguments.at(2) == QLatin1String(ProgramSettings));
    // Set after the branch above, so it applies to the test run and not to the single dialog.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_FileChooser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
