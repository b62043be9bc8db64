// What only a Unix system has: links, pipes, devices and sockets in the way, permission bits,
// owners and groups, the umask and a full disk.
#include "tst_replacefile.h"

#include "files/replacefile.h"

#include "fulldisk.h"
#include "obstacles.h"
#include "privileges.h"
#include "testfiles.h"

#include <QDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::contentsOf;
using testsupport::pathOf;
using testsupport::writeFile;

namespace {

struct stat statusOf(const QString &name)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(name).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

} // namespace

void tst_ReplaceFile::writesThroughLinks_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("a link to the file") << "link";
    QTest::newRow("a link to a link to the file") << "link to link";
    QTest::newRow("a link to a file not there yet") << "dangling link";
}

void tst_ReplaceFile::writesThroughLinks()
{
    QFETCH(QString, situation);

    const QString real = mFolder + "/real.KVR";
    const QString name = mFolder + "/link.KVR";
    if (situation != "dangling link")
        writeFile(real, "old");
    if (situation == "link to link") {
        fs::create_symlink("real.KVR", pathOf(mFolder + "/middle.KVR"));
        fs::create_symlink("middle.KVR", pathOf(name));
    } else {
        fs::create_symlink(pathOf(real), pathOf(name));
    }

    checkWritten(name, real);
    // A link stays a link.
    QVERIFY(fs::is_symlink(fs::symlink_status(pathOf(name))));
}

void tst_ReplaceFile::privateWhileWritten()
{
    const QString name = mFolder + "/RAUM.KVR";
    writeFile(name, "old");
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0644) == 0);
    QStringList others;
    bool allPrivate = true;
    QVERIFY(files::replaceFile(name, [&](std::ostream &out) {
        out << std::string(200000, '4');
        out.flush();
        // Whatever is there besides the old file while the new one is written is the writer's.
        for (const QString &entry : entriesIn(mFolder)) {
            if (entry == "RAUM.KVR")
                continue;
            others << entry;
            const struct stat status = statusOf(mFolder + "/" + entry);
            allPrivate = allPrivate && (status.st_mode & 0077) == 0 && status.st_uid == ::geteuid();
        }
        return true;
    }));
    QVERIFY2(allPrivate, qPrintable(others.join(", ")));
    // Where the system offers no unnamed temporary files, the new file was there by a name.
    if (qEnvironmentVariableIsSet("ZIZORAVIR_TEST_NAMED_TEMPORARY"))
        QVERIFY(!others.isEmpty());
    QCOMPARE(statusOf(name).st_mode & 07777, mode_t(0644));
}

void tst_ReplaceFile::refusesUnixFiles_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("folder without write permission") << "read-only folder";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a pipe") << "link to fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("link to a device") << "link to device";
    QTest::newRow("socket") << "socket";
}

void tst_ReplaceFile::refusesUnixFiles()
{
    QFETCH(QString, situation);

    const QString inside = mFolder + "/inside";
    QVERIFY(QDir().mkdir(inside));
    testsupport::ObeyFilePermissions permissions;
    const std::optional<QString> obstacle = testsupport::makeObstacle(situation, inside + "/X.KVR");
    if (!obstacle)
        QSKIP(testsupport::CannotMakeObstacle);
    const QString name = *obstacle;
    const mode_t type = statusOf(name).st_mode & S_IFMT;

    checkRefused(inside, name, situation);
    ::chmod(QFile::encodeName(inside).constData(), 0700);
    QCOMPARE(statusOf(name).st_mode & S_IFMT, type);
}

void tst_ReplaceFile::fullDiskKeepsOldFile()
{
    const QString folder = mFolder + "/disk";
    testsupport::FullDisk disk(folder);
    if (!disk.mounted())
        QSKIP(testsupport::CannotMountDisk);
    const QString name = folder + "/RAUM.KVR";
    writeFile(name, "old level");
    QVERIFY(disk.fill());

    QVERIFY(!files::replaceFile(name, std::string(1488, '4')));
    QVERIFY(!files::replaceFile(name, std::string(200000, '4')));
    QCOMPARE(contentsOf(name), QByteArray("old level"));
    QCOMPARE(entriesIn(folder), QStringList({"RAUM.KVR", "filler"}));
}

void tst_ReplaceFile::newFileFollowsUmask()
{
    const mode_t previous = ::umask(027);
    const bool written = files::replaceFile(mFolder + "/NEU.KVR", "\r\n");
    ::umask(previous);
    QVERIFY(written);
    QCOMPARE(statusOf(mFolder + "/NEU.KVR").st_mode & 07777, mode_t(0640));
}

void tst_ReplaceFile::keepsModeOwnerAndGroup_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("expectedMode");
    QTest::addColumn<bool>("otherOwner");

    QTest::newRow("0640") << 0640u << 0640u << false;
    QTest::newRow("0600") << 0600u << 0600u << false;
    QTest::newRow("0664, another user's") << 0664u << 0664u << true;
    QTest::newRow("setuid, setgid and sticky dropped") << 07755u << 0755u << true;
}

void tst_ReplaceFile::keepsModeOwnerAndGroup()
{
    QFETCH(uint, mode);
    QFETCH(uint, expectedMode);
    QFETCH(bool, otherOwner);

    const QString name = mFolder + "/RAUM.KVR";
    const QByteArray native = QFile::encodeName(name);
    writeFile(name, "old");
    const uid_t owner = otherOwner ? 4242 : ::geteuid();
    const gid_t group = otherOwner ? 4243 : ::getegid();
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QVERIFY(::chown(native.constData(), owner, group) == 0);
    QVERIFY(::chmod(native.constData(), mode) == 0);

    QVERIFY(files::replaceFile(name, "new"));
    const struct stat after = statusOf(name);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(uint(after.st_mode & 07777), expectedMode);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
}

void tst_ReplaceFile::userKeepsGroupTheyBelongTo_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<uint>("expectedGroup");
    QTest::newRow("member of the file's group") << true << 4243u;
    QTest::newRow("not a member") << false << 4242u;
}

void tst_ReplaceFile::userKeepsGroupTheyBelongTo()
{
    QFETCH(bool, member);
    QFETCH(uint, expectedGroup);
    if (::geteuid() != 0)
        QSKIP("saving as another user needs root to become them");

    // A shared folder: another user's level, writable by the group.
    QVERIFY(::chmod(QFile::encodeName(mFolder).constData(), 0777) == 0);
    const QString name = mFolder + "/RAUM.KVR";
    const QByteArray native = QFile::encodeName(name);
    writeFile(name, "old");
    QVERIFY(::chown(native.constData(), 4244, member ? 4243 : 4245) == 0);
    QVERIFY(::chmod(native.constData(), 0666) == 0);

    const std::vector<gid_t> groups =
            member ? std::vector<gid_t> {4242, 4243} : std::vector<gid_t> {4242};
    QVERIFY(testsupport::runAsUser(4242, 4242, groups,
                                   [&name] { return files::replaceFile(name, "new"); }));
    const struct stat after = statusOf(name);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(after.st_uid, uid_t(4242)); // a user cannot give a file away
    QCOMPARE(uint(after.st_gid), expectedGroup);
    QCOMPARE(uint(after.st_mode & 07777), 0666u);
}
