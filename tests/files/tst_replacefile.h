#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "writeresult.h"

Q_DECLARE_METATYPE(files::WriteFailure)

#include <memory>

/** The names in the folder, hidden ones too, in order. */
QStringList entriesIn(const QString &folder);

class tst_ReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writes_data();
    void writes();
    void streamsEveryPiece();
    void longestName();
    void givingUpKeepsOldFile();

    void refuses_data();
    void refuses();

#ifdef Q_OS_UNIX
    // In tst_replacefile_unix.cpp: links, pipes, devices, sockets, permission bits, owners and
    // a full disk.
    void writesThroughLinks_data();
    void writesThroughLinks();
    void privateWhileWritten();
    void refusesUnixFiles_data();
    void refusesUnixFiles();
    void fullDiskKeepsOldFile();

    void followsLinksAsTheSystemDoes_data();
    void followsLinksAsTheSystemDoes();
    void refusesLinksTheSystemRefuses_data();
    void refusesLinksTheSystemRefuses();
    void refusesProtectedLink();
    void keepsAccessListAndAttributes_data();
    void keepsAccessListAndAttributes();
    void removesLeftovers_data();
    void removesLeftovers();
    void leftoverOfKilledSaveGoes();
    void longFolderPath();

    void newFileFollowsUmask();
    void keepsModeOwnerAndGroup_data();
    void keepsModeOwnerAndGroup();
    void userKeepsGroupTheyBelongTo_data();
    void userKeepsGroupTheyBelongTo();
    void inPlaceFailureKeepsOldContents();

    // Disks that a Kavro player mounts, and folders and races that a save must survive.
    void windowsDisks_data();
    void windowsDisks();
    void keepsGroupInSetgidFolder();
    void dropsCapabilities();
    void savesInDropBoxFolder();
    void appendOnlyFolderLeavesNothing();
    void replacesOnlyWhatWasChecked_data();
    void replacesOnlyWhatWasChecked();
    void concurrentSavesAllSucceed();
#endif

private:
    /**
     * Writes "4\r\r\n" to `name`, where the file `real` is then to hold it, and checks that
     * nothing else is left in the folder.
     */
    void checkWritten(const QString &name, const QString &real);
    /**
     * Writing `name`, where `situation` was made, fails for `reason` and leaves `folder` as it
     * was.
     */
    static void checkRefused(const QString &folder, const QString &name, const QString &situation,
                             files::WriteFailure reason);

    std::unique_ptr<QTemporaryDir> mDir;
    QString mFolder;
};
