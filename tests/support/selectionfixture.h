#pragma once

#include "activewindow.h"
#include "selectionwindow.h"
#include "scriptedprompter.h"

#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testsupport {

enum class PickBy { DoubleClick, Return, KeypadEnter };

/**
 * A double click as the window system delivers it: press, release, double click, release.
 * QTest::mouseDClick alone sends only the third, which a list takes as a first press.
 */
inline void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

/**
 * A selection window alone, showing the current folder's level files, answered by a script; a
 * plain window stands in for the settings window, shown in its place when the window asks for it,
 * as the program does.
 */
struct SelectionFixture
{
    ScriptedPrompter prompter;
    QWidget settings;
    levellist::SelectionWindow window {prompter};

    SelectionFixture()
    {
        QObject::connect(&window, &levellist::SelectionWindow::settingsRequested, &window, [this] {
            window.hide();
            settings.show();
        });
    }
    SelectionFixture(const SelectionFixture &) = delete;
    SelectionFixture &operator=(const SelectionFixture &) = delete;

    /** Shows the window and waits until it is active; false if it never is. */
    bool show() { return showActive(window); }

    QListWidget *files() const { return window.findChild<QListWidget *>("File1"); }
    QLabel *picked() const { return window.findChild<QLabel *>("Label1"); }
    QLabel *hint() const { return window.findChild<QLabel *>("Label2"); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(name); }

    /** The entry of that name; null unless it is listed exactly once. */
    QListWidgetItem *entry(const QString &name) const
    {
        const QList<QListWidgetItem *> found = files()->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    }

    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < files()->count(); ++row)
            names << files()->item(row)->text();
        return names;
    }

    /** Picks a listed file as a user would: a double click, or a click and a key. */
    bool pick(const QString &name, PickBy by = PickBy::DoubleClick)
    {
        QListWidgetItem *item = entry(name);
        if (!item)
            return false;
        files()->scrollToItem(item);
        const QPoint centre = files()->visualItemRect(item).center();
        if (by == PickBy::DoubleClick) {
            doubleClick(files()->viewport(), centre);
        } else {
            QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, centre);
            if (by == PickBy::Return)
                QTest::keyClick(files(), Qt::Key_Return);
            else
                QTest::keyClick(files(), Qt::Key_Enter, Qt::KeypadModifier);
        }
        return true;
    }
};

} // namespace testsupport
