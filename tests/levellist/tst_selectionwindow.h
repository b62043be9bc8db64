#pragma once

#include "selectionwindow.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QByteArray>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <memory>

inline const QByteArray TenEmptySlots =
        "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
        "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
        "---LEER---0\r\n---LEER---0\r\n";

inline QString hint(int number)
{
    return QString("Hinweis: Wählen sie die %1. Datei aus, die als Level getartet werden soll.")
            .arg(number);
}

inline QByteArray recreated(const QByteArray &names)
{
    return "NoName\r" + names + "ENDE" + QByteArray("\r---LEER---0").repeated(10) + "\r\r\n";
}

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

/** A selection window alone; a plain window stands in for the settings window. */
struct Selection
{
    testsupport::ScriptedPrompter prompter;
    QWidget settings;
    levellist::SelectionWindow window {prompter};

    Selection()
    {
        QObject::connect(&window, &levellist::SelectionWindow::settingsRequested, &window,
                         [this] { settings.show(); });
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QListWidget *files() const { return window.findChild<QListWidget *>("File1"); }
    QLabel *picked() const { return window.findChild<QLabel *>("Label1"); }
    QLabel *hint() const { return window.findChild<QLabel *>("Label2"); }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(name); }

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
        const QList<QListWidgetItem *> found = files()->findItems(name, Qt::MatchExactly);
        if (found.size() != 1)
            return false;
        files()->scrollToItem(found.first());
        const QPoint centre = files()->visualItemRect(found.first()).center();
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

    /** Whether the window is back at its start: nothing picked, first hint, hidden. */
    bool isReset() const
    {
        return window.pickNumber() == 1 && picked()->text().isEmpty() && hint()->text() == ::hint(1)
                && !window.isVisible() && settings.isVisible();
    }
};

class tst_SelectionWindow : public QObject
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
    void downKeys_data();
    void downKeys();

    void listsLevelFiles();
    void listReadAfreshAtEachVisit();
    void listKeepsFolderOfFirstVisit();

    void picksInOrder_data();
    void picksInOrder();
    void enterWithoutSelectionDoesNothing();
    void doubleClickOnEmptyAreaDoesNothing();
    void waysOut_data();
    void waysOut();

    void finishWithNothingPicked_data();
    void finishWithNothingPicked();
    void finishRewrites_data();
    void finishRewrites();
    void nineteenthPickSaves();
    void failedAutomaticSaveKeepsCounting();
    void recreate_data();
    void recreate();
    void failedRecreateKeepsPicks();
#ifdef Q_OS_UNIX
    // In tst_selectionwindow_unix.cpp: a full disk.
    void failedRewriteKeepsOldFile();
#endif

private:
    std::unique_ptr<testsupport::CurrentFolder> mFolder;
};
