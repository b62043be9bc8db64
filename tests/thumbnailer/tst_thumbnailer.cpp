/*
 * Runs the thumbnailer program as a child process and judges it by its exit status, its error
 * output and the files it leaves behind. Each case works in its own temporary folder, so no case
 * sees another's output. For levels that can be drawn, the PNG is compared with a picture the test
 * computes in its own process from the same file. For bad input or arguments, the program must
 * exit with 1, print a prefixed message and leave no output.
 */
#include "tst_thumbnailer.h"

#include "inputfile.h"
#include "readlimits.h"
#include "levelfile.h"
#include "levelpicture.h"
#include "gridtesting.h"
#include "obstacles.h"
#include "picturetesting.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// How one run ended; a default-constructed value already stands for a failure.
struct Run
{
    // The exit code, or -1 when the program did not start, ran out of time or crashed. A test that
    // expects exactly 1 therefore cannot mistake a crash for a refusal.
    int status = -1;
    QByteArray errors;
};

/** Runs the thumbnailer as a file manager does, without a display; it must end within 5 s. */
Run thumbnailer(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // A platform chosen for the test run would otherwise be inherited by the child.
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(ZIZORAVIR_THUMBNAILER, arguments);
    Run run;
    if (!process.waitForFinished(5000)) {
        process.kill();
        // Collects the killed child before `process` is destroyed; the caller gets status -1 and
        // no error text.
        process.waitForFinished();
        return run;
    }
    // QProcess's exit code is only meaningful after a normal exit.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    return run;
}

model::LevelGrid levelIn(const QString &name)
{
    files::InputFile file(name, files::MaxPictureFileSize);
    model::LevelGrid grid;
    model::ReadLevel(file, grid);
    return grid;
}

} // namespace

void tst_Thumbnailer::drawsTheLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("size");
    const QStringList examples = QDir(ZIZORAVIR_EXAMPLES_DIR).entryList({"*.KVR"}, QDir::Files);
    // Without this, an examples folder with no levels would leave just the three made-up rows and
    // go unnoticed.
    QVERIFY(!examples.isEmpty());
    for (const QString &name : examples) {
        const QString path = QDir(ZIZORAVIR_EXAMPLES_DIR).filePath(name);
        QTest::addRow("%s-128", qPrintable(name)) << path << 128;
        QTest::addRow("%s-256", qPrintable(name)) << path << 256;
    }
    // These three are keywords, not paths: drawsTheLevel() writes the matching file and puts its
    // path in `level`.
    QTest::newRow("empty-level-smallest-cells") << "empty" << 81;
    QTest::newRow("full-level-large") << "full" << 1024;
    QTest::newRow("walls-on-start-cells") << "start" << 161;
}

void tst_Thumbnailer::drawsTheLevel()
{
    QFETCH(QString, level);
    QFETCH(int, size);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (level == "empty") {
        level = folder.filePath("LEER.KVR");
        QVERIFY(writeFile(level, "\r\n"));
    } else if (level == "full") {
        model::LevelGrid full;
        full.FillAll();
        level = folder.filePath("VOLL.KVR");
        QVERIFY(writeFile(level, QByteArray::fromStdString(model::WriteLevel(full))));
    } else if (level == "start") {
        level = folder.filePath("START.KVR");
        // firstWrongCell() asks isStartCell() before isWall(), so a start cell listed here as a
        // wall must still show the start colour.
        QVERIFY(writeFile(level, "1\r2\r3\r4\r\r\n"));
    }
    const QString output = folder.filePath("thumbnail.png");

    const Run run = thumbnailer({"-s", QString::number(size), level, output});
    QVERIFY2(run.status == 0, run.errors.constData());
    QVERIFY(run.errors.isEmpty());
    QImage image;
    QVERIFY(image.load(output, "PNG"));
    // The side follows from the cell size, so `size` is an upper limit and the image may be
    // smaller.
    const int cellSize = picture::cellSizeFor(size);
    QCOMPARE(image.size(), QSize(picture::fieldSide(cellSize), picture::fieldSide(cellSize)));
    QVERIFY(image.width() <= size);

    // Checks centres only, but names the cell that is wrong; the comparison after it covers the
    // remaining pixels.
    const QString wrong = testsupport::firstWrongCell(image, cellSize, levelIn(level));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The very pixels that Explorer's thumbnails show of the same level.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
             picture::thumbnailPicture(levelIn(level), size));
}

void tst_Thumbnailer::tinySize()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("thumbnail.png");
    const Run run = thumbnailer(
            {"-s", "32", QDir(ZIZORAVIR_EXAMPLES_DIR).filePath("IRRGANG1.KVR"), output});
    QCOMPARE(run.status, 0);
    QImage image;
    QVERIFY(image.load(output, "PNG"));
    QCOMPARE(image.size(), QSize(32, 32));
    // QImage's comparison also takes the format into account, and a loaded PNG may have another
    // one.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
             picture::thumbnailPicture(
                     levelIn(QDir(ZIZORAVIR_EXAMPLES_DIR).filePath("IRRGANG1.KVR")), 32));
}

// `kind` says what fails() puts at the input path, `arguments` what it passes once the
// placeholders are replaced.
void tst_Thumbnailer::fails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    // IN and OUT stand for the input and output files in the test's folder.
    const QStringList usual = {"-s", "128", "IN", "OUT"};
    QTest::newRow("missing-file") << "missing" << usual;
    QTest::newRow("folder") << "folder" << usual;
#ifdef Q_OS_UNIX
    QTest::newRow("pipe") << "pipe" << usual;
#endif
    QTest::newRow("huge-sparse-file") << "huge" << usual;
    QTest::newRow("no-size-option") << "level" << QStringList {"128", "IN", "OUT"};
    QTest::newRow("other-option") << "level" << QStringList {"-x", "128", "IN", "OUT"};
    QTest::newRow("size-no-number") << "level" << QStringList {"-s", "groß", "IN", "OUT"};
    QTest::newRow("size-zero") << "level" << QStringList {"-s", "0", "IN", "OUT"};
    QTest::newRow("size-negative") << "level" << QStringList {"-s", "-5", "IN", "OUT"};
    QTest::newRow("no-output") << "level" << QStringList {"-s", "128", "IN"};
    QTest::newRow("no-arguments") << "level" << QStringList {};
    QTest::newRow("too-many") << "level" << QStringList {"-s", "128", "IN", "OUT", "OUT"};
    QTest::newRow("output-in-missing-folder")
            << "level" << QStringList {"-s", "128", "IN", "NO/OUT"};
}

void tst_Thumbnailer::fails()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString input = folder.filePath("X.KVR");
    const QString output = folder.filePath("thumbnail.png");
    if (kind == "folder")
        QVERIFY(QDir().mkdir(input));
    else if (kind == "pipe")
        QVERIFY(makeObstacle("fifo", input));
    else if (kind == "huge") {
        QVERIFY(writeFile(input, "4\r"));
        // Grows the file to 1 GiB (1 << 30 bytes) behind a readable beginning.
        QVERIFY(QFile::resize(input, qint64(1) << 30));
    } else if (kind == "level")
        QVERIFY(writeFile(input, "4\r\r\n"));
    // "NO/OUT" becomes NO/thumbnail.png in the test's folder, where NO is never created.
    for (QString &argument : arguments) {
        if (argument == "IN")
            argument = input;
        else if (argument.endsWith("OUT"))
            argument = folder.filePath(argument.replace("OUT", "thumbnail.png"));
    }

    // Longer than the 5 s thumbnailer() waits, so an ordinary hang is reported as status -1; this
    // catches a child that stays blocked even after the kill.
    const Watchdog watchdog("the thumbnailer on " + kind.toStdString(), std::chrono::seconds(10));
    const Run run = thumbnailer(arguments);
    QCOMPARE(run.status, 1);
    QVERIFY(run.errors.startsWith("zizoravir-thumbnailer: "));
    QVERIFY(run.errors.endsWith('\n'));
    QVERIFY(!QFileInfo::exists(output));
    // Leftovers under other names count too. QDir::System is needed for the pipe to be listed at
    // all.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             kind == "missing" ? QStringList {} : QStringList {"X.KVR"});
}

// No application object is needed: QImage works without one, and QProcess is waited for without an
// event loop.
QTEST_APPLESS_MAIN(tst_Thumbnailer)
