#pragma once

#include "selectionwindow.h"
#include "settingswindow.h"
#include "scriptedprompter.h"

#include <QAccessible>
#include <QByteArray>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTest>

/** Every file and folder below `folder` with a digest of its bytes. */
QMap<QString, QByteArray> stateOf(const QString &folder);

/**
 * The settings window and, behind it, the selection window, answered by a script; each is shown
 * in place of the other when it asks for it, as the program does.
 */
struct LevelListWindows
{
    testsupport::ScriptedPrompter prompter;
    levellist::SettingsWindow settings {prompter};
    levellist::SelectionWindow selection {prompter};

    LevelListWindows()
    {
        QObject::connect(&settings, &levellist::SettingsWindow::selectionRequested, &settings,
                         [this] {
                             settings.hide();
                             selection.show();
                         });
        QObject::connect(&selection, &levellist::SelectionWindow::settingsRequested, &selection,
                         [this] {
                             selection.hide();
                             settings.show();
                         });
    }

    /**
     * The whole list the settings window gives, as a screen reader reads it; Label1 itself holds
     * only the part of a long list that it can show.
     */
    QString listShown()
    {
        settings.show();
        auto *label = settings.findChild<QLabel *>("Label1");
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        return reader ? reader->text(QAccessible::Name) : QString();
    }

    /** Picks `name` in the selection window, then presses "Fertig"; false if it is not listed. */
    [[nodiscard]] bool pickAndFinish(const QString &name)
    {
        settings.show();
        settings.findChild<QPushButton *>("Command1")->click();
        auto *files = selection.findChild<QListWidget *>("File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        files->setCurrentItem(found.first());
        QTest::keyClick(files, Qt::Key_Return);
        selection.findChild<QPushButton *>("Command1")->click();
        return true;
    }
};

class tst_Faults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void levelFiles_data();
    void levelFiles();
    void levelLists_data();
    void levelLists();
    void levelListBound_data();
    void levelListBound();

    void levelListWritersRefuseNonFiles_data();
    void levelListWritersRefuseNonFiles();

#ifdef Q_OS_UNIX
    // In tst_faults_unix.cpp: permission bits and a full disk.
    void unreadableLevelList();

    void fullDiskLevelSave();
    void fullDiskLevelListWriters_data();
    void fullDiskLevelListWriters();
    void windowsDiskThroughTheWindows_data();
    void windowsDiskThroughTheWindows();
#endif
};
