// What only a Unix system has: links, pipes, devices and sockets in the way, permission bits,
// owners and groups, the umask and a full disk.
#include "tst_replacefile.h"

#include "replacefile.h"

#include "fulldisk.h"
#include "obstacles.h"
#include "privileges.h"
#include "windowsdisk.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#include <cstdlib>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::contentsOf;
using testsupport::pathOf;
using testsupport::writeFile;

namespace {

/** Each thing below `root` by its relative name: "-> text" for a link, a file's bytes, "/" for a
 * folder. */
QMap<QString, QByteArray> treeOf(const QString &root)
{
    // Keyed by relative name, so two trees of the same folder, taken before and after a save, can
    // be compared whole. A link replaced by a file, a changed byte or a stray temporary file makes
    // the maps differ.
    QMap<QString, QByteArray> tree;
    // Without QDir::System a dangling link, a pipe or a socket would be left out of the listing.
    // Links to folders are not descended into, as FollowSymlinks is not given, so what lies behind
    // one appears just under its real name and a circle of links cannot trap the walk.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        const QString relative = QDir(root).relativeFilePath(name);
        const fs::path path = pathOf(name);
        // The link test has to come first: fs::is_directory() follows links and would report a
        // link to a folder as "/".
        if (fs::is_symlink(fs::symlink_status(path)))
            tree[relative] = "-> " + QByteArray::fromStdString(fs::read_symlink(path).string());
        else if (fs::is_directory(path))
            tree[relative] = "/";
        else
            tree[relative] = contentsOf(name);
    }
    return tree;
}

/**
 * Makes each "name -> target" a link and each "name=bytes" a file, folders as needed; false if
 * any cannot be made.
 */
[[nodiscard]] bool makeTree(const QString &root, const QStringList &things)
{
    // Things are made in the order of the list, and a link may be made before its target exists.
    // Links are stored as given, so a relative target counts from the folder the link lies in, not
    // from `root`.
    for (const QString &thing : things) {
        const bool link = thing.contains(" -> ");
        const QStringList parts = thing.split(link ? " -> " : "=");
        const QString name = root + "/" + parts[0];
        // Makes the parent folders alone. An otherwise empty folder therefore needs a file listed
        // in it to exist at all, as "data/kavro/keep=kept" does for data/kavro.
        if (!QDir().mkpath(QFileInfo(name).path()))
            return false;
        std::error_code error;
        if (link)
            fs::create_symlink(pathOf(parts[1]), pathOf(name), error);
        // `error` can be set by create_symlink() alone and stays clear for a file, whose failure
        // comes from writeFile() instead.
        if (error || (!link && !writeFile(name, parts[1].toUtf8()))) {
            qWarning("cannot make %s", qPrintable(thing));
            return false;
        }
    }
    return true;
}

// Uses lstat(), so a link is described itself and not what it leads to. If the name is missing,
// st_mode is 0, which matches no file type, so S_ISFIFO() and the like are false for it.
struct stat statusOf(const QString &name)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(name).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

/** Sets or clears the folder's inode flags (chattr); false where the file system has none. */
bool setFolderFlags(const QString &folder, int flags)
{
    // A folder can be opened for reading only, and that is enough for the ioctl. The call hands
    // over the whole set of flags and does not add to it, which is why passing 0 later takes
    // append-only away again.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return set;
}

} // namespace

// "situation" picks which links the test makes. In the dangling row the target must come into
// being where the link points, and the link must not be replaced by a file.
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
        QVERIFY(writeFile(real, "old"));
    if (situation == "link to link") {
        // Relative targets, so the chain is link.KVR to middle.KVR to real.KVR within the one
        // folder. The other rows use an absolute target, so both forms are followed.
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
    QVERIFY(writeFile(name, "old"));
    // The old file is readable by everybody, so a temporary file that took over this mode too
    // early would show up below as 0644 instead of private.
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0644) == 0);
    QStringList others;
    bool allPrivate = true;
    QVERIFY(files::replaceFile(name, [&](std::ostream &out) {
        // Plenty of data and a flush, so that the bytes leave the stream and the folder is looked
        // at in the middle of a write, not before it began.
        out << std::string(200000, '4');
        out.flush();
        // Whatever is there besides the old file while the new one is written is the writer's.
        for (const QString &entry : entriesIn(mFolder)) {
            if (entry == "RAUM.KVR")
                continue;
            others << entry;
            // 0077 covers the bits of group and others: 0600 & 0077 is 0, while 0640 & 0077 is 040
            // and fails. The result is gathered in a flag because a QVERIFY here would return from
            // the callback, which has to return a bool.
            const struct stat status = statusOf(mFolder + "/" + entry);
            allPrivate = allPrivate && (status.st_mode & 0077) == 0 && status.st_uid == ::geteuid();
        }
        return true;
    }));
    // With unnamed temporary files the loop finds nothing and the flag is true without having
    // tested anything. The run with the environment variable set therefore also demands that an
    // entry was seen.
    QVERIFY2(allPrivate, qPrintable(others.join(", ")));
    // Where the system offers no unnamed temporary files, the new file was there by a name.
    if (qEnvironmentVariableIsSet("ZIZORAVIR_TEST_NAMED_TEMPORARY"))
        QVERIFY(!others.isEmpty());
    QCOMPARE(statusOf(name).st_mode & 07777, mode_t(0644));
}

// A link to a pipe or device must be refused as the thing itself is: following the link first and
// then looking at the type gives NotAFile in both cases.
void tst_ReplaceFile::refusesUnixFiles_data()
{
    using files::WriteFailure;
    QTest::addColumn<QString>("situation");
    QTest::addColumn<WriteFailure>("reason");
    QTest::newRow("read-only file") << "read-only" << WriteFailure::ReadOnlyFile;
    QTest::newRow("folder without write permission")
            << "read-only folder" << WriteFailure::AccessDenied;
    QTest::newRow("pipe") << "fifo" << WriteFailure::NotAFile;
    QTest::newRow("link to a pipe") << "link to fifo" << WriteFailure::NotAFile;
    QTest::newRow("device") << "device" << WriteFailure::NotAFile;
    QTest::newRow("link to a device") << "link to device" << WriteFailure::NotAFile;
    QTest::newRow("socket") << "socket" << WriteFailure::NotAFile;
}

void tst_ReplaceFile::refusesUnixFiles()
{
    QFETCH(QString, situation);
    QFETCH(files::WriteFailure, reason);

    const QString inside = mFolder + "/inside";
    QVERIFY(QDir().mkdir(inside));
    // Root is not held back by permission bits, so the two read-only rows could not fail for it
    // without this. It stays in force until the test ends, also while the obstacle is made.
    testsupport::ObeyFilePermissions permissions;
    // The obstacle comes back with the name to save to. An empty optional means that it cannot be
    // made here, and the row is skipped instead of failing.
    const std::optional<QString> obstacle = testsupport::makeObstacle(situation, inside + "/X.KVR");
    if (!obstacle)
        QSKIP(testsupport::CannotMakeObstacle);
    const QString name = *obstacle;
    // Taken with lstat(), so for the rows with links it is the link that must survive, not just
    // the pipe or device behind it.
    const mode_t type = statusOf(name).st_mode & S_IFMT;

    // The folder gets its write permission back right after this, since one row takes it away and
    // the temporary folder could not be emptied at the end otherwise.
    checkRefused(inside, name, situation, reason);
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
    QVERIFY(writeFile(name, "old level"));
    QVERIFY(disk.fill());

    // Two sizes, because a full disk can show at different moments: a small text may sit in a
    // buffer and fail when that is emptied, while a large one can fail in the middle of writing.
    // Both must give DiskFull.
    QCOMPARE(files::replaceFile(name, std::string(1488, '4')).failure(),
             files::WriteFailure::DiskFull);
    QCOMPARE(files::replaceFile(name, std::string(200000, '4')).failure(),
             files::WriteFailure::DiskFull);
    QCOMPARE(contentsOf(name), QByteArray("old level"));
    // "filler" is what fill() left on the disk. Upper-case names come before lower-case ones in
    // this order, so RAUM.KVR is first.
    QCOMPARE(entriesIn(folder), QStringList({"RAUM.KVR", "filler"}));
}

void tst_ReplaceFile::newFileFollowsUmask()
{
    // The umask belongs to the whole process. The result is kept in a variable and the old umask
    // put back before QVERIFY, which would return early on failure and leave 027 for the tests
    // that follow.
    const mode_t previous = ::umask(027);
    const bool written = files::replaceFile(mFolder + "/NEU.KVR", "\r\n").succeeded();
    ::umask(previous);
    QVERIFY(written);
    // A new file starts from 0666, and the umask takes bits away: 0666 & ~027 is 0640. A temporary
    // file made as 0600 must be widened to this, but not beyond it.
    QCOMPARE(statusOf(mFolder + "/NEU.KVR").st_mode & 07777, mode_t(0640));
}

// The last row shows which bits do not carry over: of 07755 the leading 7, which is setuid, setgid
// and sticky, goes and 0755 stays.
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
    QVERIFY(writeFile(name, "old"));
    // Without another owner these are the process's own ids, so the chown below changes nothing
    // and needs no privilege. 4242 and 4243 differ from each other so that a mix-up of owner and
    // group would show.
    const uid_t owner = otherOwner ? 4242 : ::geteuid();
    const gid_t group = otherOwner ? 4243 : ::getegid();
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    // The owner has to be set before the mode: Linux clears setuid and setgid on an executable
    // file when it changes hands, and the 07755 row would then start out as a weaker case.
    QVERIFY(::chown(native.constData(), owner, group) == 0);
    QVERIFY(::chmod(native.constData(), mode) == 0);

    QVERIFY(files::replaceFile(name, "new"));
    const struct stat after = statusOf(name);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    // Masked with 07777, not 0777, so that a surviving setuid, setgid or sticky bit counts as a
    // difference.
    QCOMPARE(uint(after.st_mode & 07777), expectedMode);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
}

// In no row does the saving user own the file. Membership decides whether they could give a new
// file the same group, and the sticky bit whether they could rename one over the old file at all.
void tst_ReplaceFile::userKeepsGroupTheyBelongTo_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("sticky");
    QTest::newRow("member of the file's group") << true << false;
    QTest::newRow("not a member") << false << false;
    QTest::newRow("member, sticky folder") << true << true;
    QTest::newRow("not a member, sticky folder") << false << true;
}

void tst_ReplaceFile::userKeepsGroupTheyBelongTo()
{
    QFETCH(bool, member);
    QFETCH(bool, sticky);
    if (::geteuid() != 0)
        QSKIP("saving as another user needs root to become them");

    // A shared folder: another user's level, writable by everybody.
    QVERIFY(::chmod(QFile::encodeName(mFolder).constData(), sticky ? 01777 : 0777) == 0);
    // The file belongs to 4244 and the saver is 4242. An ordinary user cannot give a new file to
    // 4244, so replacing the file would change its owner. In a sticky folder the rename is refused
    // as well, since 4242 owns neither file nor folder. Mode 0666 leaves writing into the file
    // itself.
    const QString name = mFolder + "/RAUM.KVR";
    const QByteArray native = QFile::encodeName(name);
    QVERIFY(writeFile(name, "old"));
    const gid_t group = member ? 4243 : 4245;
    QVERIFY(::chown(native.constData(), 4244, group) == 0);
    QVERIFY(::chmod(native.constData(), 0666) == 0);
    // The inode number tells writing in place from replacing: a file renamed over the old one
    // would bring its own number, even if contents, owner and mode all matched.
    const ino_t inode = statusOf(name).st_ino;

    // The member rows have the file's group 4243 among the user's groups. In the others the file
    // has group 4245, and the user has just 4242.
    const std::vector<gid_t> groups =
            member ? std::vector<gid_t> {4242, 4243} : std::vector<gid_t> {4242};
    QVERIFY(testsupport::runAsUser(
            4242, 4242, groups, [&name] { return files::replaceFile(name, "new").succeeded(); }));
    // Written in place, as a plain write does: owner, group and mode stay, and so does the file.
    const struct stat after = statusOf(name);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(after.st_uid, uid_t(4244));
    QCOMPARE(after.st_gid, group);
    QCOMPARE(uint(after.st_mode & 07777), 0666u);
    QCOMPARE(after.st_ino, inode);
    QCOMPARE(entriesIn(mFolder), QStringList {"RAUM.KVR"});
}

void tst_ReplaceFile::inPlaceFailureKeepsOldContents()
{
    const QString folder = mFolder + "/disk";
    const testsupport::FullDisk disk(folder);
    if (!disk.mounted())
        QSKIP(testsupport::CannotMountDisk);
    // Another user's level on a small shared disk: its copy fits, the new contents do not.
    QVERIFY(::chmod(QFile::encodeName(mFolder).constData(), 0755) == 0);
    // Everybody may make files on the disk, so that the user can put a copy of the old contents
    // beside the level. The step above lets them pass through the test's folder to get there.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const QString name = folder + "/RAUM.KVR";
    // 8,000 bytes against the 262,144 to be written below. Writing in place overwrites the old
    // bytes, so after running out of space they must be brought back from the copy.
    const QByteArray old(8000, '4');
    QVERIFY(writeFile(name, old));
    QVERIFY(::chown(QFile::encodeName(name).constData(), 4244, 4244) == 0);
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0666) == 0);

    // The reason is compared inside the callback, so failing for something other than DiskFull, or
    // succeeding, makes this false.
    QVERIFY(testsupport::runAsUser(4242, 4242, {4242}, [&] {
        return files::replaceFile(name, std::string(256 * 1024, '7')).failure()
                == files::WriteFailure::DiskFull;
    }));
    // Contents and owner together show that the old file was restored in place and not swapped for
    // its copy, which would belong to 4242. The entries show that the copy is gone again.
    QCOMPARE(contentsOf(name), old);
    QCOMPARE(statusOf(name).st_uid, uid_t(4244));
    QCOMPARE(entriesIn(folder), QStringList {"RAUM.KVR"});
}

void tst_ReplaceFile::followsLinksAsTheSystemDoes_data()
{
    // "things" is a list for makeTree(), "name" what is saved to and "written" the file that must
    // receive it, both relative to the test's folder. Files holding "other" stand where resolving
    // the path by its text alone would end up.
    QTest::addColumn<QStringList>("things");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    // A link's ".." is the folder the link lies in as the system sees it, after folder links.
    QTest::newRow("DATEN.DAT through a linked folder, then up")
            << QStringList {"game/DATEN.DAT -> shared/DATEN.DAT", "game/shared -> ../store/kavro",
                            "store/kavro/DATEN.DAT -> ../DATEN.real", "store/DATEN.real=old"}
            << "game/DATEN.DAT"
            << "store/DATEN.real";
    // home/kavro is really data/kavro, so X.KVR's "../MAZE.KVR" is data/MAZE.KVR. Crossing out
    // "kavro/.." in the text would give home/MAZE.KVR instead, which is the file holding "other".
    QTest::newRow("a level through a linked folder, then up, beside a file of that name")
            << QStringList {"home/kavro -> ../data/kavro", "data/kavro/X.KVR -> ../MAZE.KVR",
                            "data/MAZE.KVR=old", "home/MAZE.KVR=other"}
            << "home/kavro/X.KVR"
            << "data/MAZE.KVR";
    // data/NEU.KVR does not exist, so there is no file to ask for its real path. The folder has to
    // be found from the link's text and the place where the link really lies.
    QTest::newRow("a new file through a dangling link in a linked folder")
            << QStringList {"home/kavro -> ../data/kavro", "data/kavro/N.KVR -> ../NEU.KVR",
                            "home/NEU.KVR=other"}
            << "home/kavro/N.KVR"
            << "data/NEU.KVR";
    // Here the ".." is in the name that the caller passes. Tidying up the path before the links
    // are followed would turn it into home/MAZE.KVR. The file "keep" is there so that data/kavro
    // exists.
    QTest::newRow("the name's own .. after a linked folder")
            << QStringList {"home/kavro -> ../data/kavro", "data/MAZE.KVR=old",
                            "home/MAZE.KVR=other", "data/kavro/keep=kept"}
            << "home/kavro/../MAZE.KVR"
            << "data/MAZE.KVR";
    // "@" becomes the test's folder, so the first link is absolute. The second one is relative and
    // counts from b, where it lies, not from a: b/../c/Z.KVR is c/Z.KVR.
    QTest::newRow("an absolute link to a link in another folder")
            << QStringList {"a/X.KVR -> @/b/Y.KVR", "b/Y.KVR -> ../c/Z.KVR", "c/Z.KVR=old"}
            << "a/X.KVR"
            << "c/Z.KVR";
}

void tst_ReplaceFile::followsLinksAsTheSystemDoes()
{
    QFETCH(QStringList, things);
    QFETCH(QString, name);
    QFETCH(QString, written);

    things.replaceInStrings("@", mFolder);
    QVERIFY(makeTree(mFolder, things));
    // The expectation is the tree before the save with one entry changed, or added where the file
    // is new. That also covers the links, which must still be links with the same text.
    QMap<QString, QByteArray> expected = treeOf(mFolder);
    expected[written] = "new";

    QVERIFY(files::replaceFile(mFolder + "/" + name, "new"));
    // The file the system reaches holds the new contents, and nothing else changed or appeared.
    QCOMPARE(treeOf(mFolder), expected);
}

void tst_ReplaceFile::refusesLinksTheSystemRefuses_data()
{
    QTest::addColumn<QStringList>("things");
    QTest::addColumn<QString>("name");
    QTest::addColumn<files::WriteFailure>("reason");

    QTest::newRow("a link to itself")
            << QStringList {"X.KVR -> X.KVR"} << "X.KVR" << files::WriteFailure::LinkLoop;
    QTest::newRow("two links in a circle") << QStringList {"X.KVR -> Y.KVR", "Y.KVR -> X.KVR"}
                                           << "X.KVR" << files::WriteFailure::LinkLoop;
    // The circle is in the folder part of the path, so the loop has to be noticed before X.KVR
    // itself is looked for.
    QTest::newRow("a folder link in a circle")
            << QStringList {"a -> b", "b -> a"} << "a/X.KVR" << files::WriteFailure::LinkLoop;
    // "file" exists but is no folder, so nothing can lie in it. The reason is the missing folder,
    // not a missing file, and nothing may be made in its place.
    QTest::newRow("a link into a file as if it were a folder")
            << QStringList {"file=old", "X.KVR -> file/X.KVR"} << "X.KVR"
            << files::WriteFailure::NoFolder;
}

void tst_ReplaceFile::refusesLinksTheSystemRefuses()
{
    QFETCH(QStringList, things);
    QFETCH(QString, name);
    QFETCH(files::WriteFailure, reason);

    QVERIFY(makeTree(mFolder, things));
    const QMap<QString, QByteArray> before = treeOf(mFolder);
    QCOMPARE(files::replaceFile(mFolder + "/" + name, "new").failure(), reason);
    QCOMPARE(treeOf(mFolder), before);
}

namespace {

/** Sets a file under /proc/sys for as long as it lives, and puts the old value back. */
class SystemSetting
{
public:
    // If the file cannot be read, the object stays unset and changes nothing, so an old value is
    // at hand whenever one is written. Ask isSet() before relying on the setting.
    SystemSetting(const char *name, const QByteArray &value)
        : mName(name)
    {
        QFile file(mName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        mOld = file.readAll();
        file.close();
        // QFile buffers what is written, so a refusal by the kernel may show up only at flush().
        // Without that call, a setting that was turned down could count as made.
        mSet = file.open(QIODevice::WriteOnly) && file.write(value) == value.size() && file.flush();
    }
    // Runs on each way out of a test, including the early return of a failed QCOMPARE. That
    // matters because the setting holds for the whole system and outlives the process.
    ~SystemSetting()
    {
        QFile file(mName);
        if (mSet && file.open(QIODevice::WriteOnly))
            file.write(mOld);
    }
    bool isSet() const { return mSet; }

private:
    QString mName;
    QByteArray mOld;
    bool mSet = false;
};

} // namespace

void tst_ReplaceFile::refusesProtectedLink()
{
    if (::geteuid() != 0)
        QSKIP("the link protection is tried on root, who could write the file otherwise");
    // A sticky folder that everybody may write, another user's link there to root's own file.
    const QString secret = mFolder + "/secret";
    const QString shared = mFolder + "/shared";
    QVERIFY(QDir().mkdir(secret) && QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0700) == 0);
    // 01777 is what the protection looks for: in a sticky folder that everybody may write, a link
    // is followed only if it belongs to whoever follows it or to the folder's owner. Here both of
    // these are root and the link belongs to 4242.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    QVERIFY(writeFile(secret + "/file", "root's own"));
    QVERIFY(::chmod(QFile::encodeName(secret + "/file").constData(), 0600) == 0);
    const QString link = shared + "/DATEN.DAT";
    fs::create_symlink(pathOf(secret + "/file"), pathOf(link));
    // lchown() changes the link itself. A plain chown() would follow it and give away root's file.
    QVERIFY(::lchown(QFile::encodeName(link).constData(), 4242, 4242) == 0);

    const SystemSetting protection("/proc/sys/fs/protected_symlinks", "1");
    if (!protection.isSet())
        QSKIP("fs.protected_symlinks cannot be set here");
    // Root could open the target directly, so a save that reads the link and then opens the target
    // by its own path would succeed here. The refusal has to come from the same rule that the
    // system applies to a plain open.
    QCOMPARE(files::replaceFile(link, "new").failure(), files::WriteFailure::AccessDenied);
    QCOMPARE(contentsOf(secret + "/file"), QByteArray("root's own"));
    QCOMPARE(entriesIn(shared), QStringList {"DATEN.DAT"});
}

namespace {

/** An access list in the system's form: the file's owner, `user`, group, mask and others. */
QByteArray accessList(uint32_t user, uint16_t userPermissions, uint16_t group, uint16_t mask,
                      uint16_t others)
{
    QByteArray list;
    // Appends the value's own bytes, so the type of the argument sets the width. Without the casts
    // below a plain number would go in as an int and shift all that follows.
    const auto add = [&list](auto value) {
        list.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    // The id for entries that name no particular user or group, which here is all but the second.
    const uint32_t Nobody = ~0u;
    add(uint32_t(2)); // the version
    add(uint16_t(0x01)), add(uint16_t(6)), add(Nobody);
    add(uint16_t(0x02)), add(userPermissions), add(user);
    add(uint16_t(0x04)), add(group), add(Nobody);
    add(uint16_t(0x10)), add(mask), add(Nobody);
    add(uint16_t(0x20)), add(others), add(Nobody);
    return list;
}

// Empty when the attribute is absent, but also when it cannot be read or is longer than the 4,096
// bytes offered. A present but empty value gives an empty array instead.
std::optional<QByteArray> attributeOf(const QString &name, const char *attribute)
{
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(QFile::encodeName(name).constData(), attribute, value.data(),
                                    std::size_t(value.size()));
    if (size < 0)
        return std::nullopt;
    value.resize(size);
    return value;
}

bool setAttribute(const QString &name, const char *attribute, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(name).constData(), attribute, value.constData(),
                      std::size_t(value.size()), 0)
            == 0;
}

} // namespace

void tst_ReplaceFile::keepsAccessListAndAttributes_data()
{
    QTest::addColumn<bool>("fileHasList");
    QTest::addColumn<bool>("folderHandsDown");
    QTest::newRow("another user may write, by the file's access list") << true << false;
    QTest::newRow("a file without a list, in a folder that hands one down") << false << true;
    QTest::newRow("a file's own list where the folder hands down another") << true << true;
}

void tst_ReplaceFile::keepsAccessListAndAttributes()
{
    QFETCH(bool, fileHasList);
    QFETCH(bool, folderHandsDown);

    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0640) == 0);
    // user:nobody:rw- with the mask rw-: the group bits show the mask.
    const QByteArray fileList = accessList(65534, 6, 4, 6, 0);
    // The note is set in each row and the list just where the row asks for it. A failure of either
    // means that the file system cannot hold what is to be kept, so the row is skipped.
    if (!setAttribute(name, "user.note", "Irrgang")
        || (fileHasList && !setAttribute(name, "system.posix_acl_access", fileList)))
        QSKIP("the file system here has no extended attributes or access lists");
    // Set after the file was written, so the old file has not inherited the list. A temporary file
    // made in this folder from now on does, and the save has to undo that.
    if (folderHandsDown
        && !setAttribute(mFolder, "system.posix_acl_default", accessList(4242, 7, 5, 7, 5)))
        QSKIP("the file system here has no default access lists");
    // Read after the list is in place, because setting it changes the mode: 0640 with the mask rw-
    // shows as 0660. Without a list of its own the file stays at 0640.
    const mode_t mode = statusOf(name).st_mode & 07777;

    QVERIFY(files::replaceFile(name, "new"));
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(attributeOf(name, "user.note"), std::make_optional(QByteArray("Irrgang")));
    // The exact bytes are compared. For a file without a list there must be none afterwards
    // either, or users named in the folder's list would gain access that the old file did not give
    // them.
    QCOMPARE(attributeOf(name, "system.posix_acl_access"),
             fileHasList ? std::make_optional(fileList) : std::nullopt);
    QCOMPARE(statusOf(name).st_mode & 07777, mode);
}

// Together the rows outline what a clean-up may take: a plain file of the user's own, locked by
// nobody, named with eight lower-case hexadecimal digits between this prefix and suffix. Each
// later row breaks one of these conditions and must be left alone.
void tst_ReplaceFile::removesLeftovers_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");

    const QString ours = ".zizoravir-0badcafe.tmp";
    QTest::newRow("left by a killed save") << "file" << ours << true;
    QTest::newRow("being written by another copy") << "locked" << ours << false;
    QTest::newRow("another user's") << "another user's" << ours << false;
    QTest::newRow("a folder of that name") << "folder" << ours << false;
    QTest::newRow("a link of that name") << "link" << ours << false;
    QTest::newRow("upper-case digits") << "file"
                                       << ".zizoravir-0BADCAFE.tmp" << false;
    QTest::newRow("fewer digits") << "file"
                                  << ".zizoravir-cafe.tmp" << false;
    QTest::newRow("another suffix") << "file"
                                    << ".zizoravir-0badcafe.kvr" << false;
}

void tst_ReplaceFile::removesLeftovers()
{
    QFETCH(QString, situation);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    // Where no file can be locked, no clean-up can tell a leftover from a save in progress:
    // every one stays.
    if (qEnvironmentVariableIsSet("ZIZORAVIR_TEST_NO_LOCKS")) {
        if (situation == "locked")
            QSKIP("no file can be locked in this run");
        removed = false;
    }

    const QString leftover = mFolder + "/" + name;
    const QString elsewhere = mFolder + "/elsewhere";
    QVERIFY(QDir().mkdir(elsewhere));
    // The target of the "link" row. A clean-up that followed the link would damage this file, so
    // its contents are looked at again at the end.
    QVERIFY(writeFile(elsewhere + "/target", "kept"));
    if (situation == "folder")
        QVERIFY(QDir().mkdir(leftover));
    else if (situation == "link")
        fs::create_symlink(pathOf(elsewhere + "/target"), pathOf(leftover));
    else
        QVERIFY(writeFile(leftover, "a complete level"));
    if (situation == "another user's") {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(::chown(QFile::encodeName(leftover).constData(), 4242, 4242) == 0);
    }
    // Another copy holds its temporary file locked while it writes it.
    const int held = situation == "locked"
            ? ::open(QFile::encodeName(leftover).constData(), O_RDONLY | O_CLOEXEC)
            : -1;
    // A lock of this kind belongs to the opened file, not to the process. It therefore holds off
    // replaceFile() in this same process, which opens the file anew, and no second program is
    // needed.
    if (situation == "locked")
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

    // The save itself must succeed in each row, whatever becomes of the leftover. The descriptor
    // is closed before the first check, which might return and leave it open.
    const bool written = files::replaceFile(mFolder + "/RAUM.KVR", "new").succeeded();
    if (held >= 0)
        ::close(held);
    QVERIFY(written);
    QCOMPARE(contentsOf(mFolder + "/RAUM.KVR"), QByteArray("new"));
    QCOMPARE(entriesIn(mFolder).contains(name), !removed);
    QCOMPARE(contentsOf(elsewhere + "/target"), QByteArray("kept"));
}

void tst_ReplaceFile::leftoverOfKilledSaveGoes()
{
    const QString killer = qEnvironmentVariable("ZIZORAVIR_TEST_KILL_AT_RENAME");
    const QString saver = qEnvironmentVariable("ZIZORAVIR_TEST_SAVE_FILE");
    if (killer.isEmpty() || saver.isEmpty())
        QSKIP("needs the preloaded library that kills a writer at its final rename, which the "
              "sanitizers' runtime does not allow");
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));

    // A save killed between naming its complete file and renaming it over the old one.
    QProcess save;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set in the child's environment alone, so the saves made by this process later on are not
    // killed.
    environment.insert("LD_PRELOAD", killer);
    save.setProcessEnvironment(environment);
    save.start(saver, {name, "first"});
    QVERIFY(save.waitForFinished(60000));
    // CrashExit means ended by a signal. A save that merely failed would exit normally, and the
    // rest would then test something else.
    QCOMPARE(save.exitStatus(), QProcess::CrashExit);
    QCOMPARE(contentsOf(name), QByteArray("old"));
    // Exactly one file is left and it holds all of "first": the kill came after the contents were
    // complete, and the old level is still untouched under its own name.
    const QStringList left = entriesIn(mFolder).filter(".zizoravir-");
    QCOMPARE(left.size(), 1);
    QCOMPARE(contentsOf(mFolder + "/" + left.constFirst()), QByteArray("first"));

    // The next save into the folder takes it away.
    QVERIFY(files::replaceFile(name, "second"));
    QCOMPARE(contentsOf(name), QByteArray("second"));
    QCOMPARE(entriesIn(mFolder), QStringList {"RAUM.KVR"});
}

void tst_ReplaceFile::longFolderPath()
{
    // A folder whose path is 4,090 bytes long: a file "K" in it has a path the system still takes.
    QString folder = mFolder;
    // Each round adds a slash and up to 200 letters, as a single name may not exceed 255 bytes.
    // The last piece is cut to fit: at 4,000 the rest is 4,090 - 4,000 - 1 = 89 letters, and with
    // the slash that makes 4,090.
    while (folder.size() < 4090)
        folder += "/" + QString(std::min<qsizetype>(200, 4090 - folder.size() - 1), 'o');
    // The loop counts characters while the system counts bytes, so the encoded length is confirmed
    // before anything rests on it.
    QCOMPARE(QFile::encodeName(folder).size(), 4090);
    QVERIFY(QDir().mkpath(folder));
    const QString name = folder + "/K";
    QVERIFY(writeFile(name, "old"));

    // The file's own path has 4,092 bytes and fits, but a temporary file named like
    // ".zizoravir-0badcafe.tmp" beside it would need 4,090 + 1 + 23 = 4,114. The save must reach
    // such a file some other way than by its full path, for instance relative to the opened
    // folder.
    QVERIFY(files::replaceFile(name, "new"));
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QVERIFY(files::replaceFile(folder + "/N", "new"));
    QCOMPARE(entriesIn(folder), QStringList({"K", "N"}));
    // One byte more than the system takes fails as the system does.
    QCOMPARE(files::replaceFile(folder + "/" + QString(6, 'L'), "new").failure(),
             files::WriteFailure::NameTooLong);
}

void tst_ReplaceFile::windowsDisks_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("mountedFor"); // "shared": as root, umask=000; "user": uid, gid
    QTest::addColumn<bool>("asUser");        // whether a user saves, or root
    // Three file systems, two drivers and three ways of use give 18 rows. Root saving on a disk
    // mounted for the user is not among them.
    for (const char *system : {"ntfs", "exfat", "vfat"}) {
        for (const char *driver : {"fuse", "kernel"}) {
            QTest::addRow("%s, %s, shared, a user saves", system, driver)
                    << system << driver << "shared" << true;
            QTest::addRow("%s, %s, the user's own", system, driver)
                    << system << driver << "user" << true;
            QTest::addRow("%s, %s, shared, root saves", system, driver)
                    << system << driver << "shared" << false;
        }
    }
}

void tst_ReplaceFile::windowsDisks()
{
    QFETCH(QString, system);
    QFETCH(QString, driver);
    QFETCH(QString, mountedFor);
    QFETCH(bool, asUser);

    // The user reaches the disk through the test's folder.
    QVERIFY(::chmod(QFile::encodeName(mFolder).constData(), 0755) == 0);
    const testsupport::WindowsDisk disk(mFolder, system, driver, mountedFor, asUser);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The game's folder with its files, as Windows left them.
    const QString game = disk.path() + "/Kavro";
    QVERIFY(QDir().mkdir(game));
    QVERIFY(writeFile(game + "/DATEN.DAT", "NoName\r\nENDE\r\n"));
    QVERIFY(writeFile(game + "/RAUM1.KVR", "4\r\r\n"));
    // These file systems do not store a Unix owner and mode for each file; the mount makes them
    // up. The state before the save is therefore the measure, not fixed numbers.
    const struct stat before = statusOf(game + "/RAUM1.KVR");

    // In turn: replacing two files, making a new one and replacing that new one. The chain stops
    // at the first failure, and the same steps serve for the user and for root.
    const auto saveAll = [&] {
        return files::replaceFile(game + "/RAUM1.KVR", "5\r6\r\r\n").succeeded()
                && files::replaceFile(game + "/DATEN.DAT", testsupport::Factory.toStdString())
                           .succeeded()
                && files::replaceFile(game + "/NEU.KVR", "\r\n").succeeded()
                && files::replaceFile(game + "/NEU.KVR", "7\r\r\n").succeeded();
    };
    if (asUser)
        QVERIFY(testsupport::runAsUser(4242, 4242, {4242}, saveAll));
    else
        QVERIFY(saveAll());

    QCOMPARE(contentsOf(game + "/RAUM1.KVR"), QByteArray("5\r6\r\r\n"));
    QCOMPARE(contentsOf(game + "/DATEN.DAT"), testsupport::Factory);
    QCOMPARE(contentsOf(game + "/NEU.KVR"), QByteArray("7\r\r\n"));
    QCOMPARE(entriesIn(game), QStringList({"DATEN.DAT", "NEU.KVR", "RAUM1.KVR"}));
    // What the mount gives every file, as a plain write would leave it.
    const struct stat after = statusOf(game + "/RAUM1.KVR");
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
}

void tst_ReplaceFile::keepsGroupInSetgidFolder()
{
    if (::geteuid() != 0)
        QSKIP("saving as another user needs root to become them");
    // A folder whose new files take its group, 4243; the level belongs to the user's own group
    // and is closed to the folder's.
    const QByteArray folder = QFile::encodeName(mFolder);
    QVERIFY(::chown(folder.constData(), 4242, 4243) == 0);
    // The leading 2 is setgid: a temporary file made here gets group 4243 instead of the user's
    // 4242. Given mode 0640 with that group, the level would become readable to people it was
    // closed to.
    QVERIFY(::chmod(folder.constData(), 02775) == 0);
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    QVERIFY(::chown(QFile::encodeName(name).constData(), 4242, 4242) == 0);
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0640) == 0);

    // The user is in both groups, so they are allowed to hand the new file back to 4242.
    QVERIFY(testsupport::runAsUser(4242, 4242, {4242, 4243},
                                   [&] { return files::replaceFile(name, "new").succeeded(); }));
    const struct stat after = statusOf(name);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(uint(after.st_gid), 4242u);
    QCOMPARE(uint(after.st_mode & 07777), 0640u);
}

void tst_ReplaceFile::dropsCapabilities()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file capabilities");
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0755) == 0);
    // Version 2 of the capabilities' format: CAP_NET_RAW permitted and effective.
    const quint32 capability[5] = {0x02000001, 1u << 13, 0, 0, 0};
    if (::setxattr(QFile::encodeName(name).constData(), "security.capability", capability,
                   sizeof capability, 0)
        != 0)
        QSKIP("the file system here takes no capabilities");

    // Extended attributes are carried over to the new file, as the note in
    // keepsAccessListAndAttributes() is, so this one has to be left out on purpose. Root could
    // copy it, which is why the case is tried as root.
    QVERIFY(files::replaceFile(name, "new"));
    QCOMPARE(contentsOf(name), QByteArray("new"));
    // A plain write drops them, as it drops setuid: so does a save.
    QCOMPARE(::getxattr(QFile::encodeName(name).constData(), "security.capability", nullptr, 0),
             ssize_t(-1));
    QCOMPARE(errno, ENODATA);
}

void tst_ReplaceFile::savesInDropBoxFolder()
{
    if (::geteuid() != 0)
        QSKIP("saving as another user needs root to become them");
    // The user may enter and write the folder, but not read it.
    const QByteArray folder = QFile::encodeName(mFolder);
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    QVERIFY(::chown(QFile::encodeName(name).constData(), 4242, 4242) == 0);
    QVERIFY(::chown(folder.constData(), 4242, 4242) == 0);
    // 0333 is write and enter without read. Names can be made and renamed, but the folder cannot
    // be listed, so a save must not fail because it cannot look for leftovers.
    QVERIFY(::chmod(folder.constData(), 0333) == 0);

    const bool saved = testsupport::runAsUser(4242, 4242, {4242}, [&] {
        return files::replaceFile(name, "new").succeeded()
                && files::replaceFile(mFolder + "/NEU.KVR", "\r\n").succeeded();
    });
    // Readable again before the first check: entriesIn() has to list the folder, and it must be
    // possible to remove it even if a check returns early.
    QVERIFY(::chmod(folder.constData(), 0700) == 0);
    QVERIFY(saved);
    QCOMPARE(contentsOf(name), QByteArray("new"));
    QCOMPARE(entriesIn(mFolder), QStringList({"NEU.KVR", "RAUM.KVR"}));
}

void tst_ReplaceFile::appendOnlyFolderLeavesNothing()
{
    if (::geteuid() != 0)
        QSKIP("only root may make a folder append-only");
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    // In an append-only folder entries can be added but not removed or renamed. A temporary file
    // made there under a name would stay for good.
    if (!setFolderFlags(mFolder, FS_APPEND_FL))
        QSKIP("the file system here has no append-only folders");
    const files::WriteResult replaced = files::replaceFile(name, "new");
    const files::WriteResult made = files::replaceFile(mFolder + "/NEU.KVR", "\r\n");
    // All results are collected while the flag is set, and it is cleared before they are judged. A
    // check that returned earlier would leave a folder that cannot be deleted.
    const QStringList entries = entriesIn(mFolder);
    QVERIFY(setFolderFlags(mFolder, 0));

    // The old file cannot be replaced there, and nothing is made that could not go again.
    QCOMPARE(replaced.failure(), files::WriteFailure::AccessDenied);
    QCOMPARE(contentsOf(name), QByteArray("old"));
    // A new file is given its name in one step, where the system has unnamed files.
    if (made.succeeded())
        QCOMPARE(entries, QStringList({"NEU.KVR", "RAUM.KVR"}));
    else
        QCOMPARE(entries, QStringList({"RAUM.KVR"}));
    // A new file may work or not, depending on the system, but if it fails, the reason must be the
    // folder's refusal and not, say, an error from a clean-up.
    QVERIFY(made.succeeded() || made.failure() == files::WriteFailure::AccessDenied);
}

// The reason depends on what was there at the start. With an old file the name must still be a
// plain file at the end, or it is NotAFile; with none the name must still be free, or it is
// Appeared, even for a plain file.
void tst_ReplaceFile::replacesOnlyWhatWasChecked_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("appears"); // what takes the name while the new file is written
    QTest::addColumn<files::WriteFailure>("reason");

    QTest::newRow("old file, a pipe appears") << true << "pipe" << files::WriteFailure::NotAFile;
    QTest::newRow("old file, a link appears") << true << "link" << files::WriteFailure::NotAFile;
    QTest::newRow("old file, a folder appears")
            << true << "folder" << files::WriteFailure::NotAFile;
    QTest::newRow("new file, a pipe appears") << false << "pipe" << files::WriteFailure::Appeared;
    QTest::newRow("new file, a file appears") << false << "file" << files::WriteFailure::Appeared;
}

void tst_ReplaceFile::replacesOnlyWhatWasChecked()
{
    QFETCH(bool, oldFile);
    QFETCH(QString, appears);
    QFETCH(files::WriteFailure, reason);

    const QString name = mFolder + "/RAUM.KVR";
    const QByteArray native = QFile::encodeName(name);
    if (oldFile)
        QVERIFY(writeFile(name, "old"));
    QVERIFY(writeFile(mFolder + "/elsewhere", "kept"));
    bool made = false;
    // The callback runs after replaceFile() has looked at the name and before it puts the new file
    // there, so swapping things here stands for another program doing it at that moment. In the
    // rows without an old file the unlink finds nothing, which does no harm.
    const files::WriteResult result = files::replaceFile(name, [&](std::ostream &out) {
        out << "new";
        ::unlink(native.constData());
        if (appears == "pipe")
            made = ::mkfifo(native.constData(), 0600) == 0;
        else if (appears == "link")
            made = ::symlink("elsewhere", native.constData()) == 0;
        else if (appears == "folder")
            made = ::mkdir(native.constData(), 0700) == 0;
        else
            made = writeFile(name, "another");
        // The writer reports success, so the failure expected below can come only from
        // replaceFile() noticing the change, not from the callback giving up.
        return true;
    });
    QVERIFY(made);
    QCOMPARE(result.failure(), reason);
    // What appeared is still there, as it was, and nothing else was left.
    const struct stat there = statusOf(name);
    // Each type is compared in each row, so a pipe replaced by a plain file fails here. For "file"
    // all three are false, and the contents tell whose file it is.
    QCOMPARE(S_ISFIFO(there.st_mode), appears == "pipe");
    QCOMPARE(S_ISLNK(there.st_mode), appears == "link");
    QCOMPARE(S_ISDIR(there.st_mode), appears == "folder");
    if (appears == "file")
        QCOMPARE(contentsOf(name), QByteArray("another"));
    QCOMPARE(contentsOf(mFolder + "/elsewhere"), QByteArray("kept"));
    QCOMPARE(entriesIn(mFolder), QStringList({"RAUM.KVR", "elsewhere"}));
}

void tst_ReplaceFile::concurrentSavesAllSucceed()
{
    // Eight copies of the program save one level at once, over and over: each save succeeds,
    // and the level is always one copy's complete contents.
    const QString saver = qEnvironmentVariable("ZIZORAVIR_TEST_SAVE_FILE");
    if (saver.isEmpty())
        QSKIP("needs savefile, which the build names in ZIZORAVIR_TEST_SAVE_FILE");
    const QString name = mFolder + "/RAUM.KVR";
    QVERIFY(writeFile(name, "old"));
    constexpr int Copies = 8;
    // A QProcess can be neither copied nor moved, so the vector holds pointers. All copies are
    // started before any is waited for, so that they really overlap.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int copy = 0; copy < Copies; ++copy) {
        copies.push_back(std::make_unique<QProcess>());
        // Each copy writes its own digit, such as "3\r\r\n" for copy 3. Between a copy's first
        // look at the name and its rename, another may have put a new plain file there; unlike the
        // pipes and folders above, that must not make the save fail.
        copies.back()->start(saver, {name, QString::number(copy) + "\r\r\n", "200"});
    }
    // Errors are collected from all copies before the verdict, so one failing copy does not hide
    // what the others reported.
    QStringList failures;
    for (const auto &copy : copies) {
        QVERIFY(copy->waitForFinished(120000));
        if (copy->exitStatus() != QProcess::NormalExit || copy->exitCode() != 0)
            failures << QString::fromLocal8Bit(copy->readAllStandardError());
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(" | ")));
    const QByteArray last = contentsOf(name);
    // One digit and three line-end characters make 4 bytes. Which copy came last is left open, but
    // a mixed, cut or empty file would have another length or ending.
    QVERIFY2(last.size() == 4 && last.endsWith("\r\r\n"), last.constData());
    QCOMPARE(entriesIn(mFolder), QStringList {"RAUM.KVR"});
}
