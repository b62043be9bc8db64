// The MIME type, as the desktops of Unix systems find it in the shared MIME database; names that
// are bytes, not text; outputs that are no regular file; inputs that never end or would wait.
#include "tst_thumbnailer.h"

#include "levelpicture.h"
#include "gridtesting.h"
#include "nativefolder.h"
#include "obstacles.h"
#include "picturetesting.h"
#include "testfiles.h"
#include "watchdog.h"
#ifdef Q_OS_LINUX
#include "endlessfiles.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// These are names only; no such files are made, as the test matches by extension.
void tst_Thumbnailer::mimeType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isLevel");
    QTest::newRow("capitals") << "IRRGANG1.KVR" << true;
    QTest::newRow("small-letters") << "irrgang1.kvr" << true;
    QTest::newRow("mixed") << "Level.Kvr" << true;
    QTest::newRow("level-list-is-none") << "DATEN.DAT" << false;
    QTest::newRow("kvr-inside-the-name-is-none") << "X.KVR.BAK" << false;
}

// Installs the program into a temporary folder, builds a MIME database there and points Qt at it,
// so that the answer comes from the installed description of the type.
void tst_Thumbnailer::mimeType()
{
    if (QByteArray(ZIZORAVIR_UPDATE_MIME_DATABASE).isEmpty())
        QSKIP("update-mime-database not found (apt-get install shared-mime-info)");
    QFETCH(QString, name);
    QFETCH(bool, isLevel);
    const QString share = mInstalled.filePath("usr/share");
    // The cache is the last file made, so it marks a finished installation. The first row does the
    // work and later rows reuse it through `mInstalled`; a row that fails before this point leaves
    // the next one to try again.
    if (!QFileInfo::exists(share + "/mime/mime.cache")) {
        QVERIFY(mInstalled.isValid());
        // The desktop's files, and the programs with the thumbnailer entry that names its path.
        for (const char *component : {"common", "Unspecified"}) {
            QProcess install;
            install.start(ZIZORAVIR_CMAKE,
                          {"--install", ZIZORAVIR_BUILD_DIR, "--prefix", mInstalled.filePath("usr"),
                           "--component", component});
            QVERIFY(install.waitForFinished(60000));
            QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        }
        QVERIFY(QFileInfo::exists(share + "/mime/packages/zizoravir.xml"));
        QVERIFY(QFileInfo::exists(share + "/thumbnailers/zizoravir.thumbnailer"));
        QProcess update;
        update.start(ZIZORAVIR_UPDATE_MIME_DATABASE, {share + "/mime"});
        QVERIFY(update.waitForFinished(60000));
        QVERIFY2(update.exitCode() == 0, update.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(share + "/mime/mime.cache"));
        // The MIME database is read on first use, which comes after this.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(share));
        // The user's own data folder would otherwise add its MIME types to the search, so it is
        // pointed to a place where the test creates nothing.
        qputenv("XDG_DATA_HOME", QFile::encodeName(mInstalled.filePath("nohome")));
    }
    const QString type =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    // Compares two truth values, since a name that is no level may get whatever other type the
    // database holds for it.
    QCOMPARE(type == "application/x-kavro-level", isLevel);
}

namespace {

struct RawRun
{
    // Stays -1 if the program could not be spawned or waited for, and is set to -1 if a signal
    // ended it.
    int status = -1;
    QByteArray errors;
};

/**
 * Runs the thumbnailer with exactly these bytes as its arguments, as a file manager does, with
 * no display; QProcess would pass them as text. It must end within 10 s.
 */
RawRun runWithBytes(const QList<QByteArray> &arguments)
{
    QTemporaryDir scratch; // apart from the folder under test, which must hold nothing more
    const QByteArray errorsFile = QFile::encodeName(scratch.filePath("errors"));
    QList<QByteArray> all {QByteArray(ZIZORAVIR_THUMBNAILER)};
    all += arguments;
    // The pointers lead into the buffers of `all`, so that list must stay alive and unchanged
    // until the program is spawned.
    std::vector<char *> argv;
    for (QByteArray &argument : all)
        argv.push_back(argument.data());
    // posix_spawn is given no count; the null pointer ends the list, here and in `envp`.
    argv.push_back(nullptr);
    QList<QByteArray> environment;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray entry(*variable);
        // The "=" belongs to the comparison: it keeps a variable whose name merely begins with one
        // of these.
        if (!entry.startsWith("DISPLAY=") && !entry.startsWith("WAYLAND_DISPLAY=")
            && !entry.startsWith("QT_QPA_PLATFORM="))
            environment.append(entry);
    }
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    RawRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to a file instead of a pipe. A pipe would have to be emptied
    // during the wait, or a long message could fill it and block the child.
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // Takes the program by its path, without a search in PATH, and returns an error number instead
    // of setting errno.
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    {
        // waitpid has no time limit of its own. The inner block ends the watchdog with the wait,
        // so reading the errors does not count.
        const testsupport::Watchdog watchdog("the thumbnailer", std::chrono::seconds(10));
        if (::waitpid(child, &status, 0) != child)
            return run;
    }
    // WEXITSTATUS has a meaning only for a child that exited by itself.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after the child has ended, so the message is complete; if the file cannot be opened,
    // `errors` stays empty.
    QFile errors(scratch.filePath("errors"));
    if (errors.open(QIODevice::ReadOnly))
        run.errors = errors.readAll();
    return run;
}

// Tells an orderly refusal from a crash or a failed start: the status must be exactly 1, and the
// message must carry the program's name and end its line.
bool isError(const RawRun &run)
{
    return run.status == 1 && run.errors.startsWith("zizoravir-thumbnailer: ")
            && run.errors.endsWith('\n');
}

} // namespace

// A lone byte e4 is ä in Latin-1 but no valid UTF-8, where ä is the pair c3 a4. A hex escape takes
// in all hex digits that follow it, so a new name needs a character that is no hex digit after
// each escape, as the dot is here.
void tst_Thumbnailer::nativeNames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("input in Latin-1") << QByteArray("RAUM\xe4.KVR") << QByteArray("bild.png");
    QTest::newRow("output in Latin-1") << QByteArray("RAUM.KVR") << QByteArray("BILD\xe4.png");
    QTest::newRow("both no UTF-8") << QByteArray("R\x80\xff.KVR") << QByteArray("B\xfe\x80.png");
    QTest::newRow("both UTF-8") << QByteArray("RAUM\xc3\xa4.KVR") << QByteArray("BILD\xc3\xa4.png");
}

void tst_Thumbnailer::nativeNames()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    testsupport::NativeFolder folder;
    QVERIFY(folder.isValid());
    // Beside the level, other levels under the names that text would make of its name.
    QList<QByteArray> expected {input, output};
    // Where names are decoded as UTF-8, "RAUM\xe4.KVR" yields two more names: the bad byte becomes
    // the replacement character ef bf bd, or, read as Latin-1, the pair c3 a4. A name in plain
    // ASCII yields only itself and is skipped below.
    for (const QByteArray &other :
         {QFile::encodeName(QFile::decodeName(input)), QString::fromLatin1(input).toUtf8()}) {
        if (!expected.contains(other)) {
            // The other levels hold 400 where the real one holds 4 and 77, so a picture drawn from
            // the wrong file fails the cell check at the end.
            QVERIFY(folder.write(other, "400\r\r\n"));
            expected.append(other);
        }
    }
    QVERIFY(folder.write(input, "4\r77\r\r\n"));

    const RawRun run = runWithBytes({"-s", "161", folder.pathOf(input), folder.pathOf(output)});

    QVERIFY2(run.status == 0, run.errors.constData());
    QVERIFY(run.errors.isEmpty());
    // The names were gathered in the order of their making, but the comparison depends on order.
    std::sort(expected.begin(), expected.end());
    // The list must match completely, so an output written under a converted name fails here as
    // well.
    QCOMPARE(folder.entries(), expected);
    // The file manager owns the picture and renames it into place itself.
    QCOMPARE(folder.modeOf(output), 0600);
    // QImage::load takes the name as text, which cannot carry these bytes; the content is
    // therefore fetched by its native name and decoded from memory.
    const std::optional<QByteArray> png = folder.contentsOf(output);
    QVERIFY(png);
    QImage image;
    QVERIFY(image.loadFromData(*png, "PNG"));
    QCOMPARE(image.size(), QSize(161, 161));
    const QString wrong = testsupport::firstWrongCell(image, picture::cellSizeFor(161),
                                                      testsupport::gridWith({4, 77}));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// "folder", "fifo" and "link to fifo" go to makeObstacle() as they stand; the test sets up the
// other three itself.
void tst_Thumbnailer::refusesOutput_data()
{
    QTest::addColumn<QString>("situation");

    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a pipe") << "link to fifo";
    QTest::newRow("pipe that a reader holds open") << "fifo with a reader";
    QTest::newRow("the device /dev/null") << "/dev/null";
    QTest::newRow("link to /dev/null") << "link to /dev/null";
}

void tst_Thumbnailer::refusesOutput()
{
    QFETCH(QString, situation);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString input = folder.filePath("X.KVR");
    QVERIFY(testsupport::writeFile(input, "4\r\r\n"));
    QString output = folder.filePath("bild.png");
    int reader = -1;
    if (situation == "/dev/null") {
        output = "/dev/null";
    } else if (situation == "link to /dev/null") {
        QVERIFY(QFile::link("/dev/null", output));
    } else if (situation == "fifo with a reader") {
        QVERIFY(testsupport::makeObstacle("fifo", output));
        // Without O_NONBLOCK this open would wait for a writer. With a reader present, even a
        // non-blocking open for writing succeeds, so the program cannot rely on a failed open to
        // notice the pipe. O_CLOEXEC keeps the reading end out of the child.
        reader = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    } else {
        QVERIFY(testsupport::makeObstacle(situation, output));
    }
    // QDir::System makes the list include pipes and links to devices, which Qt leaves out
    // otherwise.
    const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const RawRun run =
            runWithBytes({"-s", "128", QFile::encodeName(input), QFile::encodeName(output)});

    QVERIFY2(isError(run), run.errors.constData());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             before);
    struct stat status;
    // A program that removes its output or renames a new file over it could replace the device
    // itself, given the rights; it must still be a character device.
    QCOMPARE(::stat("/dev/null", &status), 0);
    QVERIFY(S_ISCHR(status.st_mode));
    if (reader >= 0) {
        // Nothing was written into the pipe.
        char byte = 0;
        // A result of 0 means that no byte is waiting and no writer has the pipe open. A written
        // byte would give 1, and a writer still there -1.
        QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
        ::close(reader);
    }
    // The refused folder must also keep its content, the single file "kept".
    if (situation == "folder")
        QCOMPARE(QDir(output).entryList(QDir::Files), QStringList({"kept"}));
}

void tst_Thumbnailer::neverWaits_data()
{
    QTest::addColumn<QString>("situation");

#ifdef Q_OS_LINUX
    QTest::newRow("link to a file that never ends") << "endless";
    QTest::newRow("file whose open would wait for a lease") << "leased";
    QTest::newRow("link to a file whose read would wait") << "kernel messages";
#endif
}

void tst_Thumbnailer::neverWaits()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, situation);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString input = folder.filePath("X.KVR");
    const QString output = folder.filePath("bild.png");
    // Declared out here so that a lease, once taken, is held until the test ends and thus during
    // the whole run.
    std::optional<testsupport::HeldLease> lease;
    QString skip;
    // A failure with a reason in `skip` means that this machine cannot offer the situation, and
    // the test is skipped; a failure without one is an error.
    if (!testsupport::makeWaitingFile(situation, input, "4\r\r\n", lease, skip)) {
        QVERIFY2(!skip.isEmpty(), qPrintable(situation));
        QSKIP(qPrintable(skip));
    }

    // Started after the preparation, so only the run counts. The limit of 5 s below is tighter
    // than the 10 s of the watchdog in runWithBytes().
    QElapsedTimer timer;
    timer.start();
    const RawRun run =
            runWithBytes({"-s", "128", QFile::encodeName(input), QFile::encodeName(output)});

    QVERIFY2(isError(run), run.errors.constData());
    QVERIFY(!QFileInfo::exists(output));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()) + " ms"));
#endif
}

// Runs the program under strace and searches the log for system calls that force data to the disk.
void tst_Thumbnailer::writesWithoutSyncing()
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        QSKIP("strace not found (apt-get install strace)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString input = folder.filePath("X.KVR");
    const QString output = folder.filePath("bild.png");
    const QString trace = folder.filePath("trace");
    QVERIFY(testsupport::writeFile(input, "4\r\r\n"));

    QProcess traced;
    // LeakSanitizer cannot check a traced process and fails it at its end.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Options already set are kept and the new one is put last, where it wins: "detect_leaks=1"
    // becomes "detect_leaks=1:detect_leaks=0".
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (sanitizer.isEmpty() ? "" : sanitizer + ":") + "detect_leaks=0");
    traced.setProcessEnvironment(environment);
    // With -f, threads and child processes are traced too; with -o, the log stays apart from the
    // program's own messages.
    traced.start(strace,
                 {"-f", "-o", trace, "-e",
                  "trace=fsync,fdatasync,sync_file_range,syncfs,sync,msync,openat",
                  ZIZORAVIR_THUMBNAILER, "-s", "128", input, output});
    QVERIFY(traced.waitForFinished(20000));
    // strace passes on the exit code of the program it traces. A failure without any output is
    // taken as tracing not being possible here; a failure that left an output goes on to the
    // comparison below and fails.
    if (traced.exitCode() != 0 && !QFileInfo::exists(output))
        QSKIP(qPrintable("strace cannot trace here: " + traced.readAllStandardError()));
    QCOMPARE(traced.exitCode(), 0);
    QFile log(trace);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray calls = log.readAll();
    // The trace sees the output opened, so it would see a sync as well.
    QVERIFY2(calls.contains(QFile::encodeName(output)), calls.constData());
    // The space before the last name limits it to the call sync itself, as "sync(" is also part of
    // "fsync(". With -f, a process number and a space precede each call.
    for (const char *sync :
         {"fsync(", "fdatasync(", "sync_file_range(", "syncfs(", "msync(", " sync("})
        QVERIFY2(!calls.contains(sync), calls.constData());
    // Qt reports the rights of the owner and those of the current user separately. The user owns
    // this file, so mode 0600 shows as these four flags, with none for group or others.
    QCOMPARE(QFileInfo(output).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}
