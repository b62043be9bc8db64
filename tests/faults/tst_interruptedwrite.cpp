// A writer killed while it writes leaves the old file or the new one, byte for byte: never a
// mix of both, never a shortened or an empty file.
#include "model/filereplace.h"
#include "model/levelfile.h"
#include "model/levellistfile.h"

#include "testfiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/** DATEN.DAT trailer records enough for a rewrite to take a while to write. */
model::RecordList manyRecords()
{
    model::RecordList trailer;
    for (int i = 0; i < 400000; ++i)
        trailer.Append("---LEER---" + std::to_string(i));
    return trailer;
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
    QVERIFY(dir.isValid());
    const fs::path target = fs::path(dir.path().toStdString()) / "TARGET";
    const std::string old = "the old contents\r\n";

    // The child writes one version after the other, without end, until it is killed.
    std::string first, second;
    std::function<void()> writeFirst, writeSecond;
    if (writer == "level") {
        model::LevelGrid full;
        full.FillAll();
        first = model::WriteLevel(full);
        second = model::WriteLevel(model::LevelGrid());
        writeFirst = [&] {
            model::ReplaceFile(target, first);
        };
        writeSecond = [&] {
            model::ReplaceFile(target, second);
        };
    } else if (writer == "large") {
        first = std::string(16 << 20, '1');
        second = std::string(12 << 20, '2');
        writeFirst = [&] {
            model::ReplaceFile(target, first);
        };
        writeSecond = [&] {
            model::ReplaceFile(target, second);
        };
    } else {
        const model::RecordList trailer = manyRecords();
        const std::vector<std::string> names {"A.KVR", "B.KVR"};
        first = model::RewriteBytes("NoName", names, trailer);
        second = model::FactoryBytes();
        writeFirst = [&, trailer, names] {
            model::WriteRewrite("NoName", names, trailer, target);
        };
        writeSecond = [&] {
            model::WriteFactory(target);
        };
    }

    // Kills fall anywhere within a few rounds of writing, however fast this machine is.
    QElapsedTimer clock;
    clock.start();
    writeFirst();
    writeSecond();
    const int roundMs = int(clock.elapsed()) + 1;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> delayMs(0, 4 * roundMs);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 25; ++round) {
        {
            std::ofstream(target, std::ios::binary | std::ios::trunc) << old;
        }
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

        const std::string now = testsupport::ContentsOf(target).toStdString();
        QVERIFY2(now == old || now == first || now == second,
                 qPrintable(QString("round %1: %2 bytes of another content")
                                    .arg(round)
                                    .arg(now.size())));
        (now == old ? sawOld : sawNew)++;
        // What the killed writer left beside the file is only its unfinished new version.
        for (const auto &entry : fs::directory_iterator(target.parent_path())) {
            const std::string name = entry.path().filename().string();
            QVERIFY2(name == "TARGET" || name.rfind("TARGET.new-", 0) == 0, name.c_str());
        }
    }
    qInfo("old file kept %d times, a new one complete %d times", sawOld, sawNew);
    QVERIFY(sawNew > 0); // the writer did get to replace the file, so the kills came mid-way
}

QTEST_APPLESS_MAIN(tst_InterruptedWrite)
#include "tst_interruptedwrite.moc"
