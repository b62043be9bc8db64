// The situations only a Unix system has: links, pipes, devices, sockets and permission bits;
// files that never end or would make a reader wait; names that are bytes, not text.
#include "tst_inputfile.h"

#include "readlimits.h"

#include "nativefolder.h"
#include "obstacles.h"
#include "privileges.h"
#include "testfiles.h"
#include "watchdog.h"
#ifdef Q_OS_LINUX
#include "endlessfiles.h"
#endif

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

void tst_InputFile::opensUnixFiles_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

    QTest::newRow("link to a file") << "link to file" << State::Open;
    QTest::newRow("pipe") << "fifo" << State::NotAFile;
    QTest::newRow("link to a pipe") << "link to fifo" << State::NotAFile;
    QTest::newRow("device") << "device" << State::NotAFile;
    QTest::newRow("socket") << "socket" << State::NotAFile;
    // This is a regular file all the same, hence Unreadable and not NotAFile.
    QTest::newRow("file without read permission") << "unreadable" << State::Unreadable;
}

void tst_InputFile::opensUnixFiles()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.path() + "/X.KVR";
    const QByteArray native = QFile::encodeName(name);
    // More than one chunk, so that reading goes on past the first.
    const QByteArray bytes = QByteArray(150000, '7') + "\r\n";
    // Root passes over permission bits, so the "unreadable" row needs this to hold. It lives to
    // the end of the test and so covers checkOpen() too.
    testsupport::ObeyFilePermissions permissions;
    if (situation == "link to file") {
        QVERIFY(testsupport::writeFile(dir.path() + "/real.KVR", bytes));
        // The link's text is relative and counts from the folder the link lies in, not from the
        // working directory.
        fs::create_symlink("real.KVR", testsupport::pathOf(name));
    } else if (situation == "unreadable") {
        if (!permissions.holds())
            QSKIP("root here cannot give up its power over file permissions");
        QVERIFY(testsupport::writeFile(name, bytes));
        // 0200 lets the owner write but not read. The bits change after the contents are written.
        QVERIFY(::chmod(native.constData(), 0200) == 0);
    } else {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        name = *obstacle;
    }
    checkOpen(name, situation, state, bytes);
}

void tst_InputFile::neverWaits_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

#ifdef Q_OS_LINUX
    QTest::newRow("link to a file that never ends") << "endless" << State::Open;
    QTest::newRow("file whose open would wait for a lease") << "leased" << State::Unreadable;
    QTest::newRow("link to a file whose read would wait") << "kernel messages" << State::Unreadable;
#endif
}

void tst_InputFile::neverWaits()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.path() + "/X.KVR";
    // Declared outside the call that fills it and before the file, so that the lease is still held
    // while the file is opened and read.
    std::optional<testsupport::HeldLease> lease;
    QString skip;
    if (!testsupport::makeWaitingFile(situation, name, "4\r\r\n", lease, skip)) {
        // Without a reason to skip, a situation that could not be made is a failure of the test,
        // for example a misspelt name in the table.
        QVERIFY2(!skip.isEmpty(), qPrintable(situation));
        QSKIP(qPrintable(skip));
    }

    const testsupport::Watchdog watchdog("reading " + situation.toStdString(),
                                         std::chrono::seconds(10));
    // 1,048,576 bytes. The endless file has no end of its own, so this limit is what lets
    // readAll() return.
    constexpr qint64 Limit = 1 << 20;
    files::InputFile file(name, Limit);
    QCOMPARE(file.state(), state);
    const std::string read = readAll(file);
    QVERIFY(file.fail());
    if (state == State::Open) {
        // Read up to the limit, and no further.
        QVERIFY(file.tooLong());
        QVERIFY(file.readFailed());
        QVERIFY(qint64(read.size()) <= Limit);
    } else {
        QVERIFY(read.empty());
        // A file that could not be opened must not pass for one that is too long.
        QVERIFY(!file.tooLong());
    }
}

void tst_InputFile::opensNativeNames_data()
{
    // The names are bytes, since a lone E4 is not valid UTF-8 and a QString could not carry it
    // unchanged.
    QTest::addColumn<QByteArray>("name");

    // Each folder also holds the names as text would make them of these bytes: "RAUM?.KVR" with
    // U+FFFD, and the name in Latin-1 read as UTF-8.
    QTest::newRow("Latin-1 umlaut") << QByteArray("RAUM\xe4.KVR");
    QTest::newRow("a lone UTF-8 continuation byte") << QByteArray("R\x80.KVR");
    QTest::newRow("UTF-8 umlaut") << QByteArray("RAUM\xc3\xa4.KVR");
}

void tst_InputFile::opensNativeNames()
{
    QFETCH(QByteArray, name);

    testsupport::NativeFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray decoded = QFile::encodeName(QFile::decodeName(name));
    const QByteArray asLatin1 = QString::fromLatin1(name).toUtf8();
    for (const QByteArray &other : {decoded, asLatin1}) {
        if (other != name)
            QVERIFY(dir.write(other, "the other file"));
    }
    QVERIFY(dir.write(name, "this file"));

    files::InputFile file(files::NativeName::fromSystem(dir.pathOf(name).constData()), 100);
    QCOMPARE(file.state(), State::Open);
    QCOMPARE(QByteArray::fromStdString(readAll(file)), QByteArray("this file"));
}

void tst_InputFile::opensOnlyWhatWasChecked()
{
    // Another program swaps a level for a link to a pipe and back, over and over, while the level
    // is read: whatever the name is at each moment, the pipe is never opened. A pipe that a
    // reader holds open takes a writer that does not wait; nobody else reads this one.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray level = QFile::encodeName(folder.filePath("RAUM.KVR"));
    const QByteArray pipe = QFile::encodeName(folder.filePath("pipe"));
    const QByteArray asFile = QFile::encodeName(folder.filePath("file"));
    const QByteArray asLink = QFile::encodeName(folder.filePath("link"));
    QVERIFY(testsupport::writeFile(folder.filePath("file"), "4\r\r\n"));
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    QVERIFY(::symlink("pipe", asLink.constData()) == 0);
    QVERIFY(::link(asFile.constData(), level.constData()) == 0);

    const testsupport::Watchdog watchdog("reading a name that keeps changing");
    std::atomic<bool> done = false;
    std::atomic<int> pipeOpened = 0;
    std::thread swapper([&] {
        // Each swap puts the next thing at the name in one rename, as a program replacing it
        // would: the level (another link to the same file) or the link to the pipe.
        for (int swap = 0; !done; ++swap) {
            const QByteArray &next = swap % 2 ? asFile : asLink;
            const QByteArray spare = level + ".new";
            ::unlink(spare.constData());
            if (next == asFile ? ::link(next.constData(), spare.constData()) == 0
                               : ::symlink("pipe", spare.constData()) == 0)
                ::rename(spare.constData(), level.constData());
        }
    });
    std::thread watcher([&] {
        while (!done) {
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ++pipeOpened;
                ::close(writer);
            }
        }
    });
    int opened = 0;
    for (int attempt = 0; attempt < 20000; ++attempt) {
        files::InputFile file(QFile::decodeName(level), files::MaxLevelFileSize);
        if (file.isOpen()) {
            ++opened;
            if (readAll(file) != "4\r\r\n")
                break;
        }
    }
    done = true;
    swapper.join();
    watcher.join();
    QCOMPARE(pipeOpened.load(), 0);
    QVERIFY(opened > 0);
}
