#include "program.h"
#include "editorwindow.h"
#include "filechooser.h"
#include "selectionwindow.h"
#include "settingswindow.h"
#include "testfiles.h"
#include "scriptedprompter.h"
#include "windowmanager.h"
#include "prompter.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace testsupport;
using testsupport::ScriptedPrompter;

namespace {

/** The program's windows, answered by a script. */
struct Program
{
    ScriptedPrompter prompter;
    app::Program windows {prompter};
    editor::EditorWindow &editor = windows.editorWindow();

    Program()
    {
        // Ending the program would end the test's waits too.
        QObject::disconnect(&editor, &editor::EditorWindow::endRequested, nullptr, nullptr);
    }

    static QWidget *window(const char *name)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name))
                return widget;
        }
        return nullptr;
    }

    /** The object names of the visible top-level windows. */
    static QStringList visible()
    {
        QStringList names;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->objectName().startsWith("Form"))
                names << widget->objectName();
        }
        return names;
    }

    static void click(const char *window, const char *button)
    {
        Program::window(window)->findChild<QPushButton *>(button)->click();
    }
};

/** The program's windows with the real message boxes. */
struct ProgramWithBoxes
{
    ui::MessageBoxPrompter prompter;
    app::Program windows {prompter};

    ProgramWithBoxes()
    {
        QObject::disconnect(&windows.editorWindow(), &editor::EditorWindow::endRequested, nullptr,
                            nullptr);
    }
};

/**
 * Where a window's client area begins on the screen; the editor's is the area below its menu
 * bar, where the field is.
 */
QPoint clientTopLeft(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window))
        window = main->centralWidget();
    return window->mapToGlobal(QPoint(0, 0));
}

/** Makes sure no window is active, as after a dialog has closed: the active one goes away. */
bool leaveNoWindowActive()
{
    auto other = std::make_unique<QWidget>();
    other->setGeometry(0, 0, 60, 40);
    other->show();
    other->activateWindow();
    if (!QTest::qWaitForWindowActive(other.get()))
        return false;
    other.reset();
    QCoreApplication::processEvents();
    return true;
}

/**
 * Plays the user at the screen: types a name into the first file dialog and cancels any later
 * one; looks at each message box and the window shown with it once the box has settled, then
 * closes the box with its Esc button.
 */
class ScreenUser : public QObject
{
public:
    ScreenUser(QString name, bool framed)
        : mName(std::move(name))
        , mFramed(framed)
    {
        connect(&mTimer, &QTimer::timeout, this, &ScreenUser::look);
        mTimer.start(10);
    }

    struct Sight
    {
        QString text;
        QRect box;
        QRect window;
        QString windowName;
    };
    QList<Sight> boxes;
    int dialogs = 0;

private:
    void look()
    {
        if (mBusy)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && dialog->isVisible()) {
            mBusy = true;
            // After this look has returned, so that the dialog's own loop runs the typing.
            QTimer::singleShot(0, this, [this, target = QPointer<QFileDialog>(dialog)] {
                if (target && waitUntilPlaced(target, mFramed) && dialogs++ == 0) {
                    auto *edit = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                    QTest::keyClicks(edit, mName);
                    QTest::keyClick(edit, Qt::Key_Return);
                } else if (target) {
                    target->reject();
                }
                mBusy = false;
            });
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        mBusy = true;
        QTimer::singleShot(0, this, [this, target = QPointer<QMessageBox>(box)] {
            if (!target) {
                mBusy = false;
                return;
            }
            // A box that never gets to the screen is closed unseen, and the test fails.
            if (waitUntilPlaced(target, mFramed)) {
                Sight sight {target->text(), target->geometry(), {}, {}};
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->isVisible() && widget->objectName().startsWith("Form")) {
                        sight.window = widget->geometry();
                        sight.windowName = widget->objectName();
                    }
                }
                boxes << sight;
            }
            target->escapeButton()->click();
            mBusy = false;
        });
    }

    QString mName;
    bool mFramed;
    bool mBusy = false;
    QTimer mTimer;
};

/** Why windows' places cannot be tested here, with or without a window manager; empty if they can.
 */
QString placesUntestable(bool windowManager)
{
    if (QGuiApplication::platformName() == "wayland")
        return QStringLiteral("Wayland places windows itself");
    return windowManager ? noWindowManager() : QString();
}

/** What a placement test stands on: openbox when asked for, and a folder with the factory list. */
struct Desktop
{
    WindowManager manager;
    CurrentFolder folder;

    bool setUp(bool windowManager)
    {
        if ((windowManager && !manager.start()) || !folder.isValid())
            return false;
        return writeFile("DATEN.DAT", Factory);
    }
};

} // namespace

class tst_WindowChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneWindowAtATime();
    void windowsAtTheirPlaces_data();
    void windowsAtTheirPlaces();
    void boxesStandOverTheirWindow_data();
    void boxesStandOverTheirWindow();
};

void tst_WindowChanges::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The real file dialog is shown here; its settings stay out of the home, as in the program.
    editor::discardQtSettings();
    // Qt's own file dialog, which the test can drive, where the program would show the system's.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_WindowChanges::oneWindowAtATime()
{
    CurrentFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFile("DATEN.DAT", Factory));
    QVERIFY(writeFile("RAUM.KVR", "4\r\r\n"));

    Program program;
    program.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.editor));
    QVERIFY(!Program::window("Form2")); // created at the first "Einstellungen"
    QVERIFY(!program.windows.settingsWindow());

    program.editor.findChild<QAction *>("einstell")->trigger();
    QCOMPARE(Program::visible(), QStringList {"Form2"});
    QWidget *settings = Program::window("Form2");
    QCOMPARE(settings, program.windows.settingsWindow());
    QCOMPARE(settings->findChild<QLabel *>("Label1")->text().count('\n'), 16);

    Program::click("Form2", "Command3"); // Zurück
    QCOMPARE(Program::visible(), QStringList {"Form1"});
    program.editor.findChild<QAction *>("einstell")->trigger();
    QCOMPARE(Program::visible(), QStringList {"Form2"});
    QCOMPARE(Program::window("Form2"), settings); // the same window, loaded once

    QVERIFY(!Program::window("Form3")); // created at the first "Ändern"
    QVERIFY(!program.windows.selectionWindow());
    Program::click("Form2", "Command1"); // Ändern
    QCOMPARE(Program::visible(), QStringList {"Form3"});
    QWidget *selection = Program::window("Form3");
    QCOMPARE(selection, program.windows.selectionWindow());
    QTest::keyClick(selection->findChild<QListWidget *>("File1"), Qt::Key_Escape);
    QCOMPARE(Program::visible(), QStringList {"Form2"});

    Program::click("Form2", "Command1");
    QCOMPARE(Program::window("Form3"), selection); // the same window, kept
    QVERIFY(!selection->close());
    QCOMPARE(Program::visible(), QStringList {"Form2"});

    Program::click("Form2", "Command1");
    Program::click("Form3", "Command1"); // Fertig with nothing picked stays
    QCOMPARE(Program::visible(), QStringList {"Form3"});
    Program::click("Form3", "Command2"); // Abbrechen
    QCOMPARE(Program::visible(), QStringList {"Form2"});

    QVERIFY(!settings->close());
    QCOMPARE(Program::visible(), QStringList {"Form1"});
    QCOMPARE(program.prompter.prompts.size(), 1); // only "Fertig"'s hint
}

void tst_WindowChanges::windowsAtTheirPlaces_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("openbox") << true;
#endif
}

void tst_WindowChanges::windowsAtTheirPlaces()
{
    QFETCH(bool, windowManager);

    if (const QString why = placesUntestable(windowManager); !why.isEmpty())
        QSKIP(qPrintable(why));
    Desktop desktop;
    QVERIFY(desktop.setUp(windowManager));

    Program program;
    program.editor.show();
    const struct
    {
        const char *step;
        const char *window;
        const char *button; // nullptr: the first showing, or "Einstellungen" for Form2
    } visits[] = {
            {"first showing", "Form1", nullptr},   {"Einstellungen", "Form2", nullptr},
            {"Zurück", "Form1", "Command3"},       {"Einstellungen again", "Form2", nullptr},
            {"Ändern", "Form3", "Command1"},       {"Abbrechen", "Form2", "Command2"},
            {"Ändern again", "Form3", "Command1"},
    };
    const QHash<QString, QPoint> places = {
            {"Form1", QPoint(220, 179)}, {"Form2", QPoint(137, 128)}, {"Form3", QPoint(191, 140)}};
    QString shown = "Form1";
    for (const auto &visit : visits) {
        if (visit.button)
            Program::click(qPrintable(shown), visit.button);
        else if (QLatin1String(visit.window) == "Form2")
            program.editor.findChild<QAction *>("einstell")->trigger();
        shown = visit.window;
        QCOMPARE(Program::visible(), QStringList {shown});
        QWidget *window = Program::window(visit.window);
        QVERIFY2(waitUntilPlaced(window, windowManager), visit.step);
        QVERIFY2(clientTopLeft(window) == places[shown],
                 qPrintable(QString("%1: %2 at %3,%4")
                                    .arg(visit.step, shown)
                                    .arg(clientTopLeft(window).x())
                                    .arg(clientTopLeft(window).y())));
    }
}

void tst_WindowChanges::boxesStandOverTheirWindow_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("windowManager");

    const struct
    {
        const char *situation;
        const char *window;
    } situations[] = {
            {"missing file after the file dialog", "Form1"},
            {"wrong extension after the file dialog", "Form1"},
            {"Esc in the editor", "Form1"},
            {"settings, no window active", "Form2"},
            {"selection, no window active", "Form3"},
    };
    for (const auto &row : situations) {
        QTest::addRow("%s", row.situation) << QString(row.situation) << row.window << false;
#ifdef Q_OS_UNIX
        QTest::addRow("%s, openbox", row.situation) << QString(row.situation) << row.window << true;
#endif
    }
}

void tst_WindowChanges::boxesStandOverTheirWindow()
{
    QFETCH(QString, situation);
    QFETCH(QString, window);
    QFETCH(bool, windowManager);

    if (const QString why = placesUntestable(windowManager); !why.isEmpty())
        QSKIP(qPrintable(why));
    Desktop desktop;
    QVERIFY(desktop.setUp(windowManager));

    ProgramWithBoxes program;
    editor::EditorWindow &editor = program.windows.editorWindow();
    ui::showWindow(&editor);
    QVERIFY(waitUntilPlaced(&editor, windowManager));
    if (window != "Form1") {
        editor.findChild<QAction *>("einstell")->trigger();
        if (window == "Form3")
            Program::click("Form2", "Command1");
        QVERIFY(waitUntilPlaced(Program::window(qPrintable(window)), windowManager));
        QVERIFY(leaveNoWindowActive());
    }

    ScreenUser user(situation.startsWith("missing") ? "fehlt.KVR" : "level.TXT", windowManager);
    if (situation.startsWith("missing"))
        editor.findChild<QAction *>("laden")->trigger();
    else if (situation.startsWith("wrong"))
        editor.findChild<QAction *>("speicher")->trigger();
    else if (situation.startsWith("Esc"))
        QTest::keyClick(editor.findChild<QLineEdit *>("Text1"), Qt::Key_Escape);
    else if (window == "Form2")
        Program::click("Form2", "Command4"); // the question before restoring DATEN.DAT
    else
        Program::click("Form3", "Command1"); // "Fertig" with nothing picked

    QCOMPARE(user.boxes.size(), 1);
    const ScreenUser::Sight &seen = user.boxes.first();
    QCOMPARE(seen.windowName, window);
    const QPoint offset = seen.box.center() - seen.window.center();
    QVERIFY2(offset.manhattanLength() <= 3,
             qPrintable(QString("\"%1\" stands %2,%3 off the centre of %4")
                                .arg(seen.text)
                                .arg(offset.x())
                                .arg(offset.y())
                                .arg(window)));
    QCOMPARE(user.dialogs, situation.endsWith("file dialog") ? 2 : 0);
    QCOMPARE(contentsOf("DATEN.DAT"), Factory);
}

QTEST_MAIN(tst_WindowChanges)
#include "tst_windowchanges.moc"
