// A power cut right after a save: once a writer has reported success, the file is the new one,
// byte for byte, when the disk comes back. The disk is a small XFS on a loop device, where a
// missing sync shows: ext4 as usually mounted flushes a file that is renamed over another.
#include "filecommands.h"
#include "listfile.h"
#include "levelfile.h"
#include "leveldocument.h"
#include "levelgrid.h"
#include "levellistfile.h"
#include "scriptedfilechooser.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "watchdog.h"
#include "writeresult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using testsupport::contentsOf;
using testsupport::writeFile;

namespace {

/** The tool's path, also where root's tools are when they are not on the path. */
QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

/** Runs a tool to its end; empty when it succeeded, else what went wrong. */
QString runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish: ") + process.errorString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + ' ' + arguments.join(' ') + QStringLiteral(" failed: ")
                + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return {};
}

/** Makes everything on the file system holding `folder` durable. */
bool syncFileSystem(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

/** Creates a file and fsyncs it alone, which on XFS commits the journal up to that point. */
bool writeUnrelatedFile(const QString &name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

/**
 * A fresh XFS on a loop device over a sparse image, mounted while it lives; the mount and the loop
 * device are undone however the test ends.
 */
class ScratchDisk
{
public:
    ScratchDisk(const QString &image, const QString &mountPoint)
        : mImage(image)
        , mMountPoint(mountPoint)
    { }
    ~ScratchDisk()
    {
        // A file system still in use goes once it is let go; so does the loop device then.
        if (!unmount())
            ::umount2(QFile::encodeName(mMountPoint).constData(), MNT_DETACH);
        if (!mDevice.isEmpty())
            runTool(findTool(QStringLiteral("losetup")), {QStringLiteral("--detach"), mDevice});
    }
    ScratchDisk(const ScratchDisk &) = delete;
    ScratchDisk &operator=(const ScratchDisk &) = delete;

    QString mountPoint() const { return mMountPoint; }

    /** Empty when the image is on a loop device, else why not. */
    QString attach()
    {
        QFile image(mImage);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(300 << 20))
            return QStringLiteral("no image: ") + image.errorString();
        image.close();
        return runTool(findTool(QStringLiteral("losetup")),
                       {QStringLiteral("--find"), QStringLiteral("--show"), mImage}, &mDevice);
    }

    QString format() const
    {
        return runTool(findTool(QStringLiteral("mkfs.xfs")), {QStringLiteral("-q"), mDevice});
    }

    QString mount()
    {
        if (!QDir().mkpath(mMountPoint))
            return QStringLiteral("no folder ") + mMountPoint;
        if (::mount(QFile::encodeName(mDevice).constData(),
                    QFile::encodeName(mMountPoint).constData(), "xfs", 0, nullptr)
            != 0)
            return QStringLiteral("mounting ") + mDevice + QStringLiteral(" failed: ")
                    + QString::fromLocal8Bit(std::strerror(errno));
        mMounted = true;
        return {};
    }

    /**
     * Stops the file system at once, as a power cut would, with nothing more reaching the disk,
     * then mounts it again, which replays its journal.
     */
    QString cutPower()
    {
        const QString shutdown = runTool(findTool(QStringLiteral("xfs_io")),
                                         {QStringLiteral("-x"), QStringLiteral("-c"),
                                          QStringLiteral("shutdown"), mMountPoint});
        if (!shutdown.isEmpty())
            return shutdown;
        if (!unmount())
            return QStringLiteral("unmounting failed: ")
                    + QString::fromLocal8Bit(std::strerror(errno));
        return mount();
    }

private:
    bool unmount()
    {
        if (mMounted && ::umount(QFile::encodeName(mMountPoint).constData()) != 0)
            return false;
        mMounted = false;
        return true;
    }

    QString mImage;
    QString mMountPoint;
    QString mDevice;
    bool mMounted = false;
};

/** What a rewrite choosing only `name` makes of `old`, in memory. */
QByteArray rewritten(const QByteArray &old, const std::string &name)
{
    std::istringstream in(old.toStdString());
    std::ostringstream out;
    return model::streamRewrite(in, {name}, out) ? QByteArray::fromStdString(out.str())
                                                 : QByteArray();
}

} // namespace

class tst_PowerCut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void savedFileSurvives_data();
    void savedFileSurvives();
};

void tst_PowerCut::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("loop devices and mounts need root");
    for (const char *tool : {"losetup", "mkfs.xfs", "xfs_io"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
    }
}

void tst_PowerCut::savedFileSurvives_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("unrelatedSync"); // else only what the writer synced itself lasts

    // The file's new bytes are what the model's writers make; their form is tested elsewhere.
    model::LevelGrid full;
    full.FillAll();
    const QByteArray level = QByteArray::fromStdString(model::WriteLevel(full));
    const QByteArray oldList = "Spieler\rx.kvr\ry.kvr\rENDE\rt1\rt2\r";
    for (const bool unrelatedSync : {true, false}) {
        const char *after = unrelatedSync ? ", then another file synced" : ", nothing after";
        QTest::addRow("level save%s", after)
                << "level"
                << "X.KVR" << QByteArray("4\r21\r400\r\r\n") << level << unrelatedSync;
        QTest::addRow("DATEN.DAT rewrite%s", after)
                << "rewrite"
                << "DATEN.DAT" << oldList << rewritten(oldList, "A.KVR") << unrelatedSync;
        QTest::addRow("factory reset%s", after)
                << "factory"
                << "DATEN.DAT" << oldList << QByteArray::fromStdString(model::factoryBytes())
                << unrelatedSync;
    }
}

void tst_PowerCut::savedFileSurvives()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, saved);
    QFETCH(bool, unrelatedSync);

    // Declared first, so that it also watches the disk being unmounted and detached.
    testsupport::Watchdog watchdog(std::string("savedFileSurvives(") + QTest::currentDataTag()
                                           + ")",
                                   std::chrono::seconds(120));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    ScratchDisk disk(work.filePath(QStringLiteral("disk.img")),
                     work.filePath(QStringLiteral("disk")));
    if (const QString failure = disk.attach(); !failure.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no loop device: ") + failure));
    if (const QString failure = disk.format(); !failure.isEmpty())
        QFAIL(qPrintable(failure));
    if (const QString failure = disk.mount(); !failure.isEmpty())
        QSKIP(qPrintable(QStringLiteral("XFS cannot be mounted here: ") + failure));

    const QString name = disk.mountPoint() + '/' + file;
    QVERIFY(writeFile(name, old));
    QVERIFY(syncFileSystem(disk.mountPoint()));

    if (writer == "level") {
        testsupport::ScriptedPrompter prompter;
        testsupport::ScriptedChooser chooser;
        testsupport::ScriptedLauncher launcher;
        document::LevelDocument level;
        level.FillAll();
        editor::FileCommands commands(prompter, level, chooser, launcher);
        chooser.answer({name});
        prompter.answer({true}); // overwrite
        commands.saveLevel();
        QCOMPARE(prompter.prompts.size(), 1); // the question, no error
        QVERIFY(prompter.scriptUsedUp());
    } else {
        // Left before the power cut: a busy file system cannot be unmounted.
        const testsupport::EnteredFolder onDisk(disk.mountPoint());
        QVERIFY(onDisk.isValid());
        QVERIFY(writer == "rewrite" ? levellist::WriteRewrite({"A.KVR"})
                                    : levellist::WriteFactory());
    }

    if (unrelatedSync)
        QVERIFY(writeUnrelatedFile(disk.mountPoint() + QStringLiteral("/unrelated")));
    if (const QString failure = disk.cutPower(); !failure.isEmpty())
        QFAIL(qPrintable(failure));

    QVERIFY2(QFileInfo::exists(name), "the file is gone");
    const QByteArray after = contentsOf(name);
    QVERIFY2(!after.isEmpty(), "the file is empty: its bytes never reached the disk");
    QVERIFY2(after != old, "the old file is back: the rename never reached the disk");
    QCOMPARE(after, saved);
}

QTEST_GUILESS_MAIN(tst_PowerCut)
#include "tst_powercut.moc"
