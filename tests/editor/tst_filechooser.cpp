#include "editor/filechooser.h"
#include "editor/filecommands.h"
#include "editor/launcher.h"
#include "model/levelgrid.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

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

    explicit DialogUser(QList<Step> steps)
        : mSteps(std::move(steps))
    {
        connect(&mTimer, &QTimer::timeout, this, &DialogUser::look);
        mTimer.start(10);
        mClock.start();
    }

    QStringList messages;
    int unexpected = 0;
    bool allStepsDone() const { return mNext == mSteps.size(); }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || !dialog->isVisible() || mActing)
            return;
        if (mNext == mSteps.size() || mClock.elapsed() > 20000) {
            ++unexpected;
            dialog->reject();
            return;
        }
        // The step runs after this look has returned, so that the timer can look again, and
        // answer a message box, while the step waits in one.
        mActing = true;
        QTimer::singleShot(0, this, [this, target = QPointer<QFileDialog>(dialog)] {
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
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return false;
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
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

class NoLauncher : public editor::Launcher
{
public:
    bool startNewCopy() override { return false; }
};

} // namespace

class tst_FileChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogDesign_data();
    void dialogDesign();
    void shownDialogIsGerman_data();
    void shownDialogIsGerman();
    void returnsTypedNames_data();
    void returnsTypedNames();
    void cancelReturnsNothing_data();
    void cancelReturnsNothing();
    void listsLevelFilesOfAnyCase();
    void nextDialogStartsWhereLastNameWas();
    void typedPatternShowsDialogAgain();

private:
    QString at(const QString &name) const { return QDir(mFolder->path()).filePath(name); }

    std::unique_ptr<testsupport::CurrentFolder> mFolder;
};

void tst_FileChooser::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_FileChooser::init()
{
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
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->defaultSuffix(), QString());
    QCOMPARE(dialog->nameFilters(), QStringList({"Räume für Kavro 1.00 (*.KVR)"}));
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
    })});
    editor::DialogFileChooser chooser;
    QCOMPARE(saving ? chooser.askSaveName() : chooser.askOpenName(), std::nullopt);
    QVERIFY(user.allStepsDone());
    // Nothing is filled in: the user types a name or cancels.
    QCOMPARE(
            seen,
            QStringList({title, "Suchen in:", "Dateiname:", "Dateityp:", accept, "Abbrechen", ""}));
}

void tst_FileChooser::returnsTypedNames_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed");

    // RAUM.KVR is there: the save dialog asks nothing about it.
    QTest::newRow("save over an existing file") << true << "RAUM.KVR";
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

    testsupport::writeFile(at("RAUM.KVR"), "4\r\r\n");
    DialogUser user({type(typed)});
    editor::DialogFileChooser chooser;
    const std::optional<QString> name = saving ? chooser.askSaveName() : chooser.askOpenName();

    QCOMPARE(name.value_or("<cancelled>"), at(typed));
    QCOMPARE(user.messages, QStringList());
    QCOMPARE(user.unexpected, 0);
    QVERIFY(user.allStepsDone());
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

void tst_FileChooser::listsLevelFilesOfAnyCase()
{
    for (const char *name : {"raum1.kvr", "RAUM2.KVR", "Mixed.Kvr", "DATEN.DAT", "raum.kvr.txt"})
        testsupport::writeFile(at(name), "4\r\r\n");
    QVERIFY(QDir(mFolder->path()).mkdir("Ordner"));

    QStringList listed;
    const QStringList expected({"Mixed.Kvr", "Ordner", "RAUM2.KVR", "raum1.kvr"});
    QElapsedTimer clock;
    clock.start();
    // The folder is read in the background: look until it is complete or time is up.
    DialogUser user({[&](QFileDialog &dialog) {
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
    model::LevelGrid grid;
    grid.setWall(4, true);
    editor::DialogFileChooser chooser;
    NoLauncher launcher;
    editor::FileCommands commands(prompter, grid, chooser, launcher);

    DialogUser user({type("*.KVR"), type("R?UM.KVR"), cancel()});
    commands.saveLevel();

    QVERIFY(user.allStepsDone());
    QCOMPARE(user.unexpected, 0);
    QCOMPARE(prompter.prompts, QList<testsupport::Prompt>());
    QCOMPARE(QDir(mFolder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_MAIN(tst_FileChooser)
#include "tst_filechooser.moc"
