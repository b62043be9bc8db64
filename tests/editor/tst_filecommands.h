#pragma once

#include "filecommands.h"
#include "leveldocument.h"
#include "levelgrid.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/** The file commands on a level document of their own, answered by scripts. */
struct Commands
{
    testsupport::ScriptedPrompter prompter;
    testsupport::ScriptedChooser chooser;
    testsupport::ScriptedLauncher launcher;
    document::LevelDocument document;
    editor::FileCommands commands {prompter, document, chooser, launcher};
    /** How often the commands changed the level, the whole field or one cell. */
    int redraws = 0;
    int endings = 0;

    Commands()
    {
        QObject::connect(&document, &document::LevelDocument::fieldChanged, &commands,
                         [this] { ++redraws; });
        QObject::connect(&document, &document::LevelDocument::cellChanged, &commands,
                         [this] { ++redraws; });
        QObject::connect(&commands, &editor::FileCommands::endRequested, &commands,
                         [this] { ++endings; });
    }

    const model::LevelGrid &grid() const { return document.grid(); }
    /** Makes `level` the level being edited before a command runs: no change of the commands'. */
    void edit(const model::LevelGrid &level)
    {
        document.setGrid(level);
        redraws = 0;
    }
};

/** A path in the test's current folder, as the dialog returns it: absolute. */
QString at(const QString &name);
/** What is in the current folder. */
QStringList entries();

using testsupport::contentsOf;

inline const QByteArray SavedLevel("4\r21\r400\r\r\n");

class tst_FileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cancelAtFirstTry_data();
    void cancelAtFirstTry();

    void saveWritesLevel();
    void saveLoops_data();
    void saveLoops();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

    void loadReadsLevel();
    void loadLoops_data();
    void loadLoops();
    void loadThenSaveUnderSameName();
    void loadingEmptyFileShowsEmptyField();
    void loadReadsUpToTheBound_data();
    void loadReadsUpToTheBound();

    void menuRunsCommands_data();
    void menuRunsCommands();
    void newCommand_data();
    void newCommand();

#ifdef Q_OS_UNIX
    // In tst_filecommands_unix.cpp: pipes, devices, permission bits and a full disk.
    void failedSaveOverUnixFilesKeepsOldFile_data();
    void failedSaveOverUnixFilesKeepsOldFile();
    void fullDiskKeepsOldFile();
    void unreadableFileKeepsLevel();
    void loadNeverWaits_data();
    void loadNeverWaits();
#endif

private:
    /** Saving over `situation` made at RAUM.KVR fails with one message giving `reason`, and
     * changes nothing. */
    static void checkFailedSave(const QString &situation, const QString &reason);

    QTemporaryDir mBase;
    std::unique_ptr<testsupport::EnteredFolder> mInWork;
};
