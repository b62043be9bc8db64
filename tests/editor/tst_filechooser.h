#pragma once

#include "filechooser.h"
#include "testfiles.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <memory>

/**
 * RAUM1.KVR, changed at 2026-12-20 06:22:01, and the folder Ordner, in `folder`; false if they
 * cannot be made.
 */
[[nodiscard]] bool writeLevelFolder(const QString &folder);

// A second start of this test program, with another home or language, that uses the dialog
// once as the program does and prints what it showed.
inline constexpr char UseDialogOnce[] = "--use-dialog-once";
inline constexpr char ProgramSettings[] = "program-settings";
inline constexpr char QtSettings[] = "qt-settings";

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
    void windowsChooserShowsOverIt_data();
    void windowsChooserShowsOverIt();
    void listsLevelFilesOfAnyCase();
    void nextDialogStartsWhereLastNameWas();
    void typedPatternShowsDialogAgain();
    void columnsReadInFull_data();
    void columnsReadInFull();
#ifdef Q_OS_UNIX
    // In tst_filechooser_unix.cpp: the home and the language as a Unix system gives them.
    void runsInAHomeOfItsOwn();
    void listIsGermanWhateverTheLanguage_data();
    void listIsGermanWhateverTheLanguage();
    void homeStaysAsItWas_data();
    void homeStaysAsItWas();
#endif

private:
    QString at(const QString &name) const
    {
        return QDir(mFolder->path()).filePath(name);
    }

    std::unique_ptr<testsupport::CurrentFolder> mFolder;
};
