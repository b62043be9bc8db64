/*
 * Checks that model::ReplaceFile either swaps in the whole new content or fails with a message and
 * leaves the old state alone. Each test works in a fresh temporary folder made by init, and most
 * count its entries afterwards to catch a leftover helper file. The read-only case needs an
 * ordinary user and the full disk case needs root, so no single run covers both.
 */
#include "model/filereplace.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ContentsOf;
using testsupport::WriteFile;

namespace {

// Counts direct entries only: a subfolder is one entry, whatever it holds.
int entriesIn(const fs::path &folder)
{
    return int(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

class tst_FileReplace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createsNewFile();
    void replacesExistingFileCompletely();
    void keepsPermissions();
    void writesThroughSymlink();
    void failures_data();
    void failures();
    void fullDiskKeepsOldFile();

private:
    // Assigning the next test's folder destroys the previous QTemporaryDir, which removes its
    // folder from the disk.
    std::unique_ptr<QTemporaryDir> mDir;
    fs::path mFolder;
};

void tst_FileReplace::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mFolder = fs::path(mDir->path().toStdString());
}

void tst_FileReplace::createsNewFile()
{
    const fs::path file = mFolder / "NEU.KVR";
    std::string error;
    QVERIFY(model::ReplaceFile(file, "4\r\r\n", &error));
    QCOMPARE(ContentsOf(file), QByteArray("4\r\r\n"));
    QCOMPARE(entriesIn(mFolder), 1); // nothing left beside it
}

void tst_FileReplace::replacesExistingFileCompletely()
{
    const fs::path file = mFolder / "ALT.KVR";
    // The old content is far longer than the new: overwriting in place without truncating would
    // leave 4998 bytes of x behind the two new ones.
    WriteFile(file, QByteArray(5000, 'x'));
    QVERIFY(model::ReplaceFile(file, "\r\n"));
    QCOMPARE(ContentsOf(file), QByteArray("\r\n"));
    QCOMPARE(entriesIn(mFolder), 1);
}

void tst_FileReplace::keepsPermissions()
{
    const fs::path file = mFolder / "DATEN.DAT";
    WriteFile(file, "old");
    // Mode 0640 differs from the usual 0644 of a new file and the 0600 of a temporary one, so a
    // replacement that merely took a default would show.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, mode);
    QVERIFY(model::ReplaceFile(file, "new"));
    QCOMPARE(int(fs::status(file).permissions()), int(mode));
}

void tst_FileReplace::writesThroughSymlink()
{
    const fs::path real = mFolder / "real.KVR";
    const fs::path link = mFolder / "link.KVR";
    WriteFile(real, "old");
    fs::create_symlink(real, link);
    QVERIFY(model::ReplaceFile(link, "new"));
    // symlink_status looks at the link itself; status would follow it to real.KVR and never report
    // a symlink.
    QVERIFY(fs::is_symlink(fs::symlink_status(link)));
    QCOMPARE(ContentsOf(real), QByteArray("new"));
}

void tst_FileReplace::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("missing parent folder") << "missing parent";
    QTest::newRow("read-only file") << "read-only";
}

void tst_FileReplace::failures()
{
    QFETCH(QString, situation);

    fs::path file = mFolder / "X.KVR";
    if (situation == "folder") {
        fs::create_directory(file);
        // The entry makes the folder non-empty, so a plain remove or rename cannot displace it,
        // and its content shows afterwards that nothing was touched.
        WriteFile(file / "inside", "kept");
    } else if (situation == "missing parent") {
        file = mFolder / "missing" / "X.KVR";
    } else {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        WriteFile(file, "kept");
        fs::permissions(file, fs::perms::owner_read);
    }
    // Counted after the setup, since the situations differ: one entry for the folder and the
    // read-only file, none for the missing parent.
    const int before = entriesIn(mFolder);

    std::string error;
    QVERIFY(!model::ReplaceFile(file, "new", &error));
    QVERIFY(!error.empty());
    QCOMPARE(entriesIn(mFolder), before);
    if (situation == "folder")
        QCOMPARE(ContentsOf(file / "inside"), QByteArray("kept"));
    if (situation == "read-only")
        QCOMPARE(ContentsOf(file), QByteArray("kept"));
}

void tst_FileReplace::fullDiskKeepsOldFile()
{
    if (geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    const fs::path disk = mFolder / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("this machine does not allow mounting a small file system");
    const fs::path file = disk / "RAUM.KVR";
    WriteFile(file, "old level");
    // The old file must exist before the filler takes the remaining space. With 4 KiB pages the
    // new content needs five, while the old level occupies one.
    testsupport::FillFileSystem(disk / "filler");

    std::string error;
    const bool replaced = model::ReplaceFile(file, std::string(20000, '4'), &error);
    // Everything is read before the unmount, and checked only after it: a failing QVERIFY or
    // QCOMPARE returns at once and would leave the file system mounted inside the temporary
    // folder.
    const QByteArray kept = ContentsOf(file);
    const int entries = entriesIn(disk);
    umount(disk.c_str());

    QVERIFY(!replaced);
    QVERIFY(!error.empty());
    QCOMPARE(kept, QByteArray("old level"));
    // The two are RAUM.KVR and the filler, so the failed attempt left no partial file.
    QCOMPARE(entries, 2);
}

QTEST_APPLESS_MAIN(tst_FileReplace)
#include "tst_filereplace.moc"
