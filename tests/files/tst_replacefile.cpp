#include "files/replacefile.h"

#include "fulldisk.h"
#include "obstacles.h"
#include "privileges.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::contentsOf;
using testsupport::writeFile;

namespace {

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statusOf(const QString &name)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(name).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

} // namespace

class tst_ReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writes_data();
    void writes();
    void streamsEveryPiece();
    void longestName();
    void privateWhileWritten();
    void givingUpKeepsOldFile();

    void refuses_data();
    void refuses();
    void fullDiskKeepsOldFile();

    void newFileFollowsUmask();
    void keepsModeOwnerAndGroup_data();
    void keepsModeOwnerAndGroup();
    void userKeepsGroupTheyBelongTo_data();
    void userKeepsGroupTheyBelongTo();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mFolder;
};

void tst_ReplaceFile::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mFolder = mDir->path();
}

void tst_ReplaceFile::writes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("new file") << "new";
    QTest::newRow("a longer old file") << "longer";
    QTest::newRow("a link to the file") << "link";
    QTest::newRow("a link to a link to the file") << "link to link";
    QTest::newRow("a link to a file not there yet") << "dangling link";
}

void tst_ReplaceFile::writes()
{
    QFETCH(QString, situation);

    const QString real = mFolder + "/real.KVR";
    QString name = real;
    if (situation == "longer")
        writeFile(real, QByteArray(5000, 'x'));
    if (situation.contains("link")) {
        name = mFolder + "/link.KVR";
        if (situation != "dangling link")
            writeFile(real, "old");
        if (situation == "link to link") {
            fs::create_symlink("real.KVR", (mFolder + "/middle.KVR").toStdString());
            fs::create_symlink("middle.KVR", name.toStdString());
        } else {
            fs::create_symlink(real.toStdString(), name.toStdString());
        }
    }
    const QStringList before = entriesIn(mFolder);

    QVERIFY(files::replaceFile(name, "4\r\r\n"));
    QCOMPARE(contentsOf(real), QByteArray("4\r\r\n"));
    // A link stays a link; nothing is left beside the file.
    if (situation.contains("link"))
        QVERIFY(fs::is_symlink(fs::symlink_status(name.toStdString())));
    QStringList expected = before;
    if (!expected.contains("real.KVR"))
        expected = QStringList(expected + QStringList {"real.KVR"});
    expected.sort();
    QCOMPARE(entriesIn(mFolder), expected);
}

void tst_ReplaceFile::streamsEveryPiece()
{
    // Small pieces gather in the buffer, large ones pass it by; the order must hold throughout.
    std::string expected;
    const QString name = mFolder + "/DATEN.DAT";
    QVERIFY(files::replaceFile(name, [&expected](std::ostream &out) {
        for (int round = 0; round < 40; ++round) {
            const std::string small(std::size_t(round * 37 % 1000), char('a' + round % 26));
            const std::string large(std::size_t(70000 + round * 1000), char('A' + round % 26));
            out << small << round;
            out.write(large.data(), std::streamsize(large.size()));
            expected += small + std::to_string(round) + large;
        }
        return true;
    }));
    QCOMPARE(contentsOf(name), QByteArray::fromStdString(expected));
}

void tst_ReplaceFile::longestName()
{
    // The longest name a folder entry may have: the temporary file's name must not grow with it.
    const QString name = mFolder + "/" + QString(251, 'L') + ".KVR";
    QVERIFY(files::replaceFile(name, "old"));
    QVERIFY(files::replaceFile(name, "4\r\r\n"));
    QCOMPARE(contentsOf(name), QByteArray("4\r\r\n"));
    QCOMPARE(entriesIn(mFolder), QStringList({QString(251, 'L') + ".KVR"}));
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

void tst_ReplaceFile::givingUpKeepsOldFile()
{
    const QString name = mFolder + "/DATEN.DAT";
    writeFile(name, "old");
    QVERIFY(!files::replaceFile(name, [](std::ostream &out) {
        out << std::string(100000, 'x');
        return false; // the old file turned out unreadable half-way, say
    }));
    QCOMPARE(contentsOf(name), QByteArray("old"));
    QCOMPARE(entriesIn(mFolder), QStringList({"DATEN.DAT"}));
}

void tst_ReplaceFile::refuses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("folder without write permission") << "read-only folder";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a pipe") << "link to fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("link to a device") << "link to device";
    QTest::newRow("socket") << "socket";
}

void tst_ReplaceFile::refuses()
{
    QFETCH(QString, situation);

    const QString inside = mFolder + "/inside";
    QVERIFY(QDir().mkdir(inside));
    testsupport::ObeyFilePermissions permissions;
    const std::optional<QString> obstacle = testsupport::makeObstacle(situation, inside + "/X.KVR");
    if (!obstacle)
        QSKIP(testsupport::CannotMakeObstacle);
    const QString name = *obstacle;
    const QStringList before = entriesIn(inside);
    const mode_t type = statusOf(name).st_mode & S_IFMT;

    bool replaced = false;
    {
        testsupport::Watchdog watchdog("writing over " + situation.toStdString());
        replaced = files::replaceFile(name, "4\r\r\n");
    }
    ::chmod(QFile::encodeName(inside).constData(), 0700);
    QVERIFY(!replaced);
    QCOMPARE(entriesIn(inside), before);
    QCOMPARE(statusOf(name).st_mode & S_IFMT, type);
    if (situation == "folder")
        QCOMPARE(contentsOf(name + "/kept"), QByteArray("kept"));
    if (situation.startsWith("read-only"))
        QCOMPARE(contentsOf(name), QByteArray("kept"));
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

QTEST_APPLESS_MAIN(tst_ReplaceFile)
#include "tst_replacefile.moc"
