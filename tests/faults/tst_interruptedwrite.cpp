// A writer killed while it writes leaves the old file or the new one, byte for byte: never a
// mix of both, never a shortened or an empty file, and no half-written file beside it. A forked
// copy of the test writes and is killed just before one of its calls that change the disk
// (killatcall), at each of them in turn.
#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"
#include "levelfile.h"
#include "levellistfile.h"

#include "killatcall.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** A DATEN.DAT with trailer records enough for a rewrite to write it in several pieces. */
std::string manyRecords()
{
    std::string file = "NoName\rX.KVR\rENDE\r";
    for (int i = 0; i < 20000; ++i)
        file += "---LEER---" + std::to_string(i) + "\r\n";
    return file;
}

/** Streams `bytes` in small pieces, as the level list's rewrite does. */
bool streamInPieces(std::ostream &out, const std::string &bytes)
{
    constexpr std::size_t Piece = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += Piece)
        out.write(bytes.data() + at, std::streamsize(std::min(Piece, bytes.size() - at)));
    return true;
}

} // namespace

class tst_InterruptedWrite : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesOldOrNewFile_data();
    void killedWriterLeavesOldOrNewFile();
};

void tst_InterruptedWrite::killedWriterLeavesOldOrNewFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("level file") << "level";
    QTest::newRow("large file") << "large";
    QTest::newRow("DATEN.DAT rewrite and factory reset") << "levellist";
}

void tst_InterruptedWrite::killedWriterLeavesOldOrNewFile()
{
    QFETCH(QString, writer);

    QTemporaryDir dir;
    QTemporaryDir sourceDir;
    QVERIFY(dir.isValid() && sourceDir.isValid());
    const QString target = dir.path() + "/TARGET";
    const std::string old = "the old contents\r\n";

    // The child writes one version, then the other.
    std::string first, second;
    std::function<void()> writeFirst;
    std::function<void()> writeSecond;
    if (writer == "level") {
        model::LevelGrid full;
        full.FillAll();
        first = model::WriteLevel(full);
        second = model::WriteLevel(model::LevelGrid());
        writeFirst = [&] {
            (void)files::replaceFile(target, first);
        };
        writeSecond = [&] {
            (void)files::replaceFile(target, second);
        };
    } else if (writer == "large") {
        // Several times the writer's 64 KiB pieces: a kill between two of its writes would leave
        // a shortened file in place of the old one, written where it stands.
        first = std::string(200 << 10, '1');
        second = std::string(150 << 10, '2');
        writeFirst = [&] {
            (void)files::replaceFile(target,
                                     [&](std::ostream &out) { return streamInPieces(out, first); });
        };
        writeSecond = [&] {
            (void)files::replaceFile(
                    target, [&](std::ostream &out) { return streamInPieces(out, second); });
        };
    } else {
        // The rewrite streams from another DATEN.DAT, as it does from the old file.
        const QString source = sourceDir.path() + "/DATEN.DAT";
        const std::string sourceBytes = manyRecords();
        QVERIFY(testsupport::writeFile(source, QByteArray::fromStdString(sourceBytes)));
        std::istringstream in(sourceBytes);
        std::ostringstream out;
        QVERIFY(model::streamRewrite(in, {"A.KVR", "B.KVR"}, out));
        first = out.str();
        second = model::factoryBytes();
        writeFirst = [&target, source] {
            files::InputFile from(source, files::MaxLevelListFileSize);
            (void)files::replaceFile(target, [&from](std::ostream &to) {
                return model::streamRewrite(from, {"A.KVR", "B.KVR"}, to);
            });
        };
        writeSecond = [&] {
            (void)files::replaceFile(target, second);
        };
    }

    // Killed at the first call, then at the second, and so on, until the child gets through
    // both writes: every point at which a kill can change what is left.
    int sawOld = 0, sawNew = 0, linkedNotRenamed = 0;
    bool finished = false;
    int point = 1;
    for (; !finished && point <= 1000; ++point) {
        QVERIFY(testsupport::writeFile(target, QByteArray::fromStdString(old)));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            faults::killAtCall(point);
            writeFirst();
            writeSecond();
            faults::killAtCall(0);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        QVERIFY2(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL),
                 qPrintable(QString("kill point %1: status %2").arg(point).arg(status)));

        const std::string now = testsupport::contentsOf(target).toStdString();
        QVERIFY2(now == old || now == first || now == second,
                 qPrintable(QString("kill point %1: %2 bytes of another content")
                                    .arg(point)
                                    .arg(now.size())));
        if (finished)
            QVERIFY2(now == second, "the writer got through both writes");
        (now == old ? sawOld : sawNew)++;
        // The new version is written unnamed, so a kill leaves nothing half-written. Only
        // between giving the complete file its name and renaming it over the old one, two
        // system calls, may a kill leave that complete file beside the old one.
        for (const QString &name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == "TARGET")
                continue;
            const std::string left = testsupport::contentsOf(dir.path() + "/" + name).toStdString();
            QVERIFY2(name.startsWith(".zizoravir-") && (left == first || left == second),
                     qPrintable(QString("kill point %1 left %2 (%3 bytes)")
                                        .arg(point)
                                        .arg(name)
                                        .arg(left.size())));
            ++linkedNotRenamed;
            QFile::remove(dir.path() + "/" + name);
        }
    }
    QVERIFY2(finished, "the writer never got through both writes");
    qInfo("%d kill points: old file kept %d times, a new one complete %d times, killed between "
          "naming and renaming %d times",
          point - 2, sawOld, sawNew - 1, linkedNotRenamed);
    // The kills fell before the first write, mid-way and between naming and renaming.
    QVERIFY(sawOld > 0);
    QVERIFY(sawNew > 1);
    QVERIFY(linkedNotRenamed > 0);
}

QTEST_APPLESS_MAIN(tst_InterruptedWrite)
#include "tst_interruptedwrite.moc"
