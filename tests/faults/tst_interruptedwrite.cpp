// A writer killed while it writes leaves the old file or the new one, byte for byte: never a
// mix of both, never a shortened or an empty file, and no half-written file beside it.
#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"
#include "levelfile.h"
#include "levellistfile.h"

#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** A DATEN.DAT with trailer records enough for a rewrite to take a while to write. */
std::string manyRecords()
{
    std::string file = "NoName\rX.KVR\rENDE\r";
    for (int i = 0; i < 400000; ++i)
        file += "---LEER---" + std::to_string(i) + "\r\n";
    return file;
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

    // The child writes one version after the other, without end, until it is killed.
    std::string first, second;
    std::function<void()> writeFirst;
    if (writer == "level" || writer == "large") {
        model::LevelGrid full;
        full.FillAll();
        first = writer == "level" ? model::WriteLevel(full) : std::string(16 << 20, '1');
        second = writer == "level" ? model::WriteLevel(model::LevelGrid())
                                   : std::string(12 << 20, '2');
        writeFirst = [&] {
            (void)files::replaceFile(target, first);
        };
    } else {
        // The rewrite streams from another DATEN.DAT, as it does from the old file.
        const QString source = sourceDir.path() + "/DATEN.DAT";
        const std::string sourceBytes = manyRecords();
        testsupport::writeFile(source, QByteArray::fromStdString(sourceBytes));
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
    }
    const auto writeSecond = [&] {
        (void)files::replaceFile(target, second);
    };

    // Kills fall anywhere within a few rounds of writing, however fast this machine is.
    QElapsedTimer clock;
    clock.start();
    writeFirst();
    writeSecond();
    const int roundMs = int(clock.elapsed()) + 1;
    QCOMPARE(testsupport::contentsOf(target).toStdString().size(), second.size());
    std::mt19937 random(42);
    std::uniform_int_distribution<int> delayMs(0, 4 * roundMs);
    int sawOld = 0, sawNew = 0, linkedNotRenamed = 0;
    for (int round = 0; round < 25; ++round) {
        testsupport::writeFile(target, QByteArray::fromStdString(old));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (;;) {
                writeFirst();
                writeSecond();
            }
        }
        QTest::qSleep(delayMs(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const std::string now = testsupport::contentsOf(target).toStdString();
        QVERIFY2(now == old || now == first || now == second,
                 qPrintable(QString("round %1: %2 bytes of another content")
                                    .arg(round)
                                    .arg(now.size())));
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
                     qPrintable(QString("round %1 left %2 (%3 bytes)")
                                        .arg(round)
                                        .arg(name)
                                        .arg(left.size())));
            ++linkedNotRenamed;
            QFile::remove(dir.path() + "/" + name);
        }
    }
    qInfo("old file kept %d times, a new one complete %d times, killed between naming and "
          "renaming %d times",
          sawOld, sawNew, linkedNotRenamed);
    QVERIFY(sawNew > 0); // the writer did get to replace the file, so the kills came mid-way
}

QTEST_APPLESS_MAIN(tst_InterruptedWrite)
#include "tst_interruptedwrite.moc"
