#include "launcher.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

/** Started with this set to a file name, the test program only reports who and where it is. */
const char ProbeVariable[] = "ZIZORAVIR_LAUNCH_PROBE";

/**
 * Writes its pid, program file (as the system tells it: /proc/self/exe on Linux), current folder
 * and argument count, then ends.
 */
int reportAndEnd(int argc, char *argv[], const QString &report)
{
    const QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    QFile out(report + ".part");
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
              + QFile::encodeName(program) + '\n' + QFile::encodeName(QDir::currentPath()) + '\n'
              + QByteArray::number(argc - 1) + '\n');
    out.close();
    // Whole or not at all: the test waits for the name.
    return QFile::rename(report + ".part", report) ? 0 : 1;
}

/** A program at `path` that, started, says it is not this one; false if it cannot be made. */
[[nodiscard]] bool writeDecoy(const QString &path)
{
#ifdef Q_OS_WIN
    // A copy of this program: it would report its own file, not this one's.
    return QFile::copy(QCoreApplication::applicationFilePath(), path);
#else
    QFile decoy(path);
    if (!decoy.open(QIODevice::WriteOnly))
        return false;
    const QByteArray script = QByteArray("#!/bin/sh\necho decoy > \"$") + ProbeVariable + "\"\n";
    const bool written = decoy.write(script) == script.size();
    decoy.close();
    return written
            && decoy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    | QFile::ReadOther | QFile::ExeOther);
#endif
}

} // namespace

class tst_Launcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsOwnFileInCurrentFolder();

private:
    std::unique_ptr<testsupport::CurrentFolder> mFolder;
    QByteArray mPreviousPath;
};

void tst_Launcher::init()
{
    mPreviousPath = qgetenv("PATH");
    mFolder = std::make_unique<testsupport::CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_Launcher::cleanup()
{
    qunsetenv(ProbeVariable);
    qputenv("PATH", mPreviousPath);
    mFolder.reset();
}

void tst_Launcher::startsOwnFileInCurrentFolder()
{
    // Files of the program's name in the current folder and first on the search path must
    // never be started instead of the program itself.
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(QDir::current().mkdir("bin"));
    for (const QString &decoy : {ownName, QStringLiteral("Zizoravir.exe")}) {
        QVERIFY(writeDecoy(QDir::current().absoluteFilePath(decoy)));
        QVERIFY(writeDecoy(QDir::current().absoluteFilePath("bin/" + decoy)));
    }
    qputenv("PATH",
            QFile::encodeName(QDir::current().absoluteFilePath("bin") + QDir::listSeparator() + "."
                              + QDir::listSeparator())
                    + mPreviousPath);
    const QString report = QDir::current().absoluteFilePath("report");
    qputenv(ProbeVariable, QFile::encodeName(report));

    editor::ProcessLauncher launcher;
    QVERIFY(launcher.startNewCopy());

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    QFile in(report);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].toLongLong() > 0);
    QVERIFY(lines[0].toLongLong() != QCoreApplication::applicationPid());
    QCOMPARE(QFile::decodeName(lines[1]),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(QFile::decodeName(lines[2]), QDir::current().canonicalPath());
    QCOMPARE(lines[3], QByteArray("0"));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ProbeVariable))
        return reportAndEnd(argc, argv, qEnvironmentVariable(ProbeVariable));
    QCoreApplication app(argc, argv);
    tst_Launcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_launcher.moc"
