#include "app/program.h"
#include "editor/editorwindow.h"
#include "levellist/selectionwindow.h"
#include "levellist/settingswindow.h"
#include "testfiles.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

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
        editor.setEndProgram([] {});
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

} // namespace

class tst_WindowChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneWindowAtATime();
};

void tst_WindowChanges::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_WindowChanges::oneWindowAtATime()
{
    CurrentFolder folder;
    QVERIFY(folder.isValid());
    writeFile("DATEN.DAT", Factory);
    writeFile("RAUM.KVR", "4\r\r\n");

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

    Program::click("Form2", "Command1"); // Ändern
    QCOMPARE(Program::visible(), QStringList {"Form3"});
    QWidget *selection = Program::window("Form3");
    QTest::keyClick(selection->findChild<QListWidget *>("File1"), Qt::Key_Escape);
    QCOMPARE(Program::visible(), QStringList {"Form2"});

    Program::click("Form2", "Command1");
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

QTEST_MAIN(tst_WindowChanges)
#include "tst_windowchanges.moc"
