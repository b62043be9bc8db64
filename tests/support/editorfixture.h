#pragma once

#include "activewindow.h"
#include "editorwindow.h"
#include "gridview.h"
#include "levelgrid.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTest>

namespace testsupport {

/**
 * A started editor window whose questions, file dialog and new copies are answered by scripts;
 * ending the program is only counted.
 */
struct EditorFixture
{
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ScriptedLauncher launcher;
    editor::EditorWindow window {prompter, chooser, launcher};
    int endings = 0;

    EditorFixture()
    {
        window.load();
        // "Neu" ends through the window's signal too.
        QObject::connect(&window, &editor::EditorWindow::endRequested, &window,
                         [this] { ++endings; });
    }
    EditorFixture(const EditorFixture &) = delete;
    EditorFixture &operator=(const EditorFixture &) = delete;

    /** Shows the window and waits until it is active; false if it never is. */
    bool show() { return showActive(window); }

    /** The area below the menu bar, which holds the field and the buttons. */
    QWidget *client() const { return window.centralWidget(); }
    QLineEdit *textBox() const { return window.findChild<QLineEdit *>("Text1"); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(name); }
    editor::GridView *field() const { return window.findChild<editor::GridView *>("Shapes"); }
    QAction *action(const QString &name) const { return window.findChild<QAction *>(name); }
    QImage picture() const { return client()->grab().toImage(); }

    /** Makes `grid` the level being edited, as loading one does. */
    void setGrid(const model::LevelGrid &grid) { window.document().setGrid(grid); }
};

} // namespace testsupport
