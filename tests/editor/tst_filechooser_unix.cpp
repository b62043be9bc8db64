// The dialog in a home and a language of its own, as a Unix system gives them: HOME, the XDG
// folders and LANG.
#include "tst_filechooser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <locale.h>

namespace {

/** What one start with UseDialogOnce printed, and how it ended. */
struct DialogRun
{
    bool finished = false;
    int exitCode = -1;
    QStringList shown;
    QString errors;
};

DialogRun runUseDialogOnce(const QString &folder, const char *settings,
                           const QProcessEnvironment &environment)
{
    QProcess program;
    program.setWorkingDirectory(folder);
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {UseDialogOnce, settings});
    DialogRun run;
    run.finished = program.waitForFinished(60000);
    if (!run.finished)
        program.kill();
    program.waitForFinished();
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.shown = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

/** This environment with `home` for a home whose folders have their usual places in it. */
QProcessEnvironment withHome(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(name);
    environment.insert("HOME", home);
    return environment;
}

/** Every file and folder below `folder`: a file with its size and the time it last changed. */
QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        entries << (entry.isDir() ? name + '/'
                                  : QStringLiteral("%1\t%2 bytes\t%3")
                                            .arg(name)
                                            .arg(entry.size())
                                            .arg(entry.lastModified().toString(Qt::ISODateWithMs)));
    }
    entries.sort();
    return entries;
}

/** The names of the entries that are in one listing and not the other. */
QStringList changedNames(const QStringList &before, const QStringList &after)
{
    QStringList names;
    for (const QString &entry : before + after) {
        if (before.contains(entry) != after.contains(entry))
            names << entry.section('\t', 0, 0);
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

bool localeInstalled(const QString &name)
{
    const locale_t found = newlocale(LC_ALL_MASK, qPrintable(name), locale_t(nullptr));
    if (found)
        freelocale(found);
    return found;
}

} // namespace

void tst_FileChooser::runsInAHomeOfItsOwn()
{
    // CTest sets one of these for the tests it starts, in an interactive or a dashboard run.
    if (qEnvironmentVariableIsEmpty("CTEST_INTERACTIVE_DEBUG_MODE")
        && qEnvironmentVariableIsEmpty("DASHBOARD_TEST_FROM_CTEST"))
        QSKIP("Not started by CTest: the home is the one of whoever started it");
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY2(home.startsWith(QCoreApplication::applicationDirPath() + "/home/"), qPrintable(home));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(name);
        QVERIFY2(folder.startsWith(home + '/') && QFileInfo(folder).isDir(),
                 qPrintable(QStringLiteral("%1=%2").arg(name, folder)));
    }
    // Qt takes a runtime folder only if nobody else may enter it.
    QCOMPARE(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                     | QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
             qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Each run starts in an empty home.
    QCOMPARE(listing(home),
             QStringList({".cache/", ".config/", ".local/", ".local/share/", ".local/state/",
                          "runtime/"}));
}

void tst_FileChooser::listIsGermanWhateverTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("C") << "C.UTF-8";
    QTest::newRow("English") << "en_US.UTF-8";
    QTest::newRow("German") << "de_DE.UTF-8";
}

void tst_FileChooser::listIsGermanWhateverTheLanguage()
{
    QFETCH(QString, language);
    if (!localeInstalled(language))
        QSKIP(qPrintable(language + " is not installed here (locale-gen " + language + ")"));
    QVERIFY(writeLevelFolder(mFolder->path()));
    const QTemporaryDir home;
    QVERIFY(home.isValid());

    QProcessEnvironment environment = withHome(home.path());
    environment.remove("LANGUAGE");
    environment.insert("LANG", language);
    environment.insert("LC_ALL", language);
    const DialogRun run = runUseDialogOnce(mFolder->path(), ProgramSettings, environment);

    QVERIFY2(run.finished, qPrintable(run.errors));
    QCOMPARE(run.shown,
             QStringList({"Name", "Größe", "Typ", "Änderungsdatum", "754 Bytes", "20.12.26 06:22",
                          at("Ordner/NEU.KVR")}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
}

void tst_FileChooser::homeStaysAsItWas_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("the program's settings") << ProgramSettings << QStringList();
    // Proof that the listing sees what Qt's dialog writes by itself.
    QTest::newRow("Qt's settings") << QtSettings << QStringList({".config/QtProject.conf"});
}

void tst_FileChooser::homeStaysAsItWas()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, written);
    QVERIFY(writeLevelFolder(mFolder->path()));
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(".config"));
    const QStringList before = listing(home.path());

    const DialogRun run =
            runUseDialogOnce(mFolder->path(), qPrintable(settings), withHome(home.path()));

    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errors));
    // The user went into a folder and chose a name there: the dialog had something to note.
    QCOMPARE(run.shown.value(run.shown.size() - 1), at("Ordner/NEU.KVR"));
    QCOMPARE(changedNames(before, listing(home.path())), written);
}
