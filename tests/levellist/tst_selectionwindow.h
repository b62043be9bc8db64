/*
 * Gathers what the selection window's tests share: expected file contents, the hint text and a
 * fixture that can check for the start state. The test class is declared in a header because its
 * slots are defined in more than one source file, one of them for Unix alone. Functions and
 * constant are inline so that several sources can include them without duplicate definitions.
 */
#pragma once

#include "selectionwindow.h"
#include "scriptedprompter.h"
#include "selectionfixture.h"
#include "testfiles.h"

#include <QByteArray>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <memory>

// Each record ends in CR LF here, whereas recreated() puts a lone CR between its records.
inline const QByteArray TenEmptySlots =
        "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
        "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
        "---LEER---0\r\n---LEER---0\r\n";

inline QString hint(int number)
{
    return QString("Hinweis: Wählen sie die %1. Datei aus, die als Level getartet werden soll.")
            .arg(number);
}

// Each name must bring its own closing CR, because ENDE is appended directly: "A.KVR\r" gives
// "NoName\rA.KVR\rENDE\r" and then the ten empty slots.
inline QByteArray recreated(const QByteArray &names)
{
    return "NoName\r" + names + "ENDE" + QByteArray("\r---LEER---0").repeated(10) + "\r\r\n";
}

using testsupport::doubleClick;
using testsupport::PickBy;

/** The selection window alone, as the tests here start it. */
struct Selection : testsupport::SelectionFixture
{
    /** Whether the window is back at its start: nothing picked, first hint, hidden. */
    bool isReset() const
    {
        // The leading :: is needed: inside the struct, plain hint finds the fixture's label
        // accessor, not the text function above.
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
