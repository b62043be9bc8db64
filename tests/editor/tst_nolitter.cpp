// What a start leaves outside the program's folder: nothing in the temporary folder or the home
// folder however the program ends, and no bus daemon where the desktop runs no session bus; the
// buses the desktop does run are still used.
#include "filechooser.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <signal.h>

namespace {

// A second start of this test program that uses Qt's file dialog as the program does, until it
// is ended.
constexpr char UseDialogUntilEnded[] = "--use-dialog-until-ended";
// What that start prints once its second dialog is open.
constexpr char DialogOpen[] = "dialog open";

constexpr int StartTimeout = 30000;

/**
 * A home with its XDG folders, a temporary folder and a working folder of one start's own, and
 * the environment that points the program at them.
 */
class Surroundings
{
public:
    bool make()
    {
        if (!mRoot.isValid())
            return false;
        for (const QString &folder :
             {home() + "/.config", home() + "/.cache", home() + "/.local/share",
              home() + "/.local/state", runtime(), temporary(), work()}) {
            if (!QDir().mkpath(folder))
                return false;
        }
        if (!testsupport::writeFile(work() + "/DATEN.DAT", testsupport::Factory))
            return false;
        // Qt and libdbus take a runtime folder only if nobody else may enter it.
        return QFile::setPermissions(runtime(),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }

    QString path(const QString &name) const { return mRoot.filePath(name); }
    QString home() const { return path("home"); }
    QString runtime() const { return home() + "/runtime"; }
    QString temporary() const { return path("tmp"); }
    QString work() const { return path("work"); }

    /** This test's environment, with no session bus and these folders for the program's. */
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert("HOME", home());
        environment.insert("XDG_CONFIG_HOME", home() + "/.config");
        environment.insert("XDG_CACHE_HOME", home() + "/.cache");
        environment.insert("XDG_DATA_HOME", home() + "/.local/share");
        environment.insert("XDG_STATE_HOME", home() + "/.local/state");
        environment.insert("XDG_RUNTIME_DIR", runtime());
        environment.insert("TMPDIR", temporary());
        return environment;
    }

private:
    QTemporaryDir mRoot;
};

/**
 * The bus daemons and bus launchers that run with `home` for their home: started by a start
 * made there, or by the test for it.
 */
QList<qint64> busProcessesOf(const QString &home)
{
    QList<qint64> found;
    const QByteArray wanted = "HOME=" + QFile::encodeName(home);
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        QFile comm("/proc/" + entry + "/comm");
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "dbus-daemon" && name != "dbus-launch")
            continue;
        QFile variables("/proc/" + entry + "/environ");
        if (variables.open(QIODevice::ReadOnly) && variables.readAll().split('\0').contains(wanted))
            found << pid;
    }
    return found;
}

/** Ends what `busProcessesOf(home)` finds, which this test's starts made, and waits for it. */
bool endBusProcessesOf(const QString &home)
{
    for (const qint64 pid : busProcessesOf(home))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (int tries = 0; tries < 200 && !busProcessesOf(home).isEmpty(); ++tries)
        QTest::qWait(50);
    return busProcessesOf(home).isEmpty();
}

/** The processes connected to the bus at `address`. */
QList<uint> pidsOnBus(const QString &address)
{
    static int connections = 0;
    const QString name = QStringLiteral("tst_nolitter%1").arg(++connections);
    QList<uint> pids;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected() && bus.interface()) {
            const QStringList names = bus.interface()->registeredServiceNames().value();
            for (const QString &service : names) {
                if (service.startsWith(':'))
                    pids << bus.interface()->servicePid(service).value();
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return pids;
}

/** The output of a tool of the X server, or nothing when it fails. */
QString xTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool editorWindowShown()
{
    return xTool("xwininfo", {"-root", "-tree"}).contains("\"ZizorAvir\": (");
}

/** The accessibility bus's address on the X server's root window, as its launcher notes it. */
QString accessibilityBusOnScreen()
{
    const QString property = xTool("xprop", {"-root", "AT_SPI_BUS"});
    const qsizetype start = property.indexOf('"');
    const qsizetype end = property.lastIndexOf('"');
    return start >= 0 && end > start ? property.mid(start + 1, end - start - 1) : QString();
}

/** A process of the test's that it ends at the end of its scope. */
class Helper
{
public:
    Helper() = default;
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;
    ~Helper() { end(); }

    QProcess process;

    void end()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

/** Starts a session bus daemon listening at `socket`; its address, or nothing. */
QString startBus(Helper &daemon, const QProcessEnvironment &environment, const QString &socket)
{
    daemon.process.setProcessEnvironment(environment);
    daemon.process.start("dbus-daemon",
                         {"--session", "--nofork", "--nosyslog", "--address=unix:path=" + socket,
                          "--print-address=1"});
    if (!daemon.process.waitForStarted())
        return {};
    QByteArray output;
    while (!output.contains('\n') && daemon.process.waitForReadyRead(StartTimeout))
        output += daemon.process.readAllStandardOutput();
    return QString::fromUtf8(output).trimmed();
}

/**
 * Opens Qt's dialog as the program does: the user goes into Ordner and chooses a name there,
 * then the next dialog stays open until the program is ended.
 */
int useDialogUntilEnded()
{
    editor::discardQtSettings();
    if (!QDir::current().mkpath("Ordner"))
        return 2;
    int dialogs = 0;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("seen").toBool())
            return;
        dialog->setProperty("seen", true);
        if (++dialogs == 1) {
            // The name is typed into the name box, as a user does. selectFile() would leave the
            // box as it is once it has the keyboard focus, which the dialog gives it when its
            // window becomes active: on a busy machine that comes before this look, the box
            // stays empty, and accepting then only enters the folder.
            dialog->setDirectory(QDir::current().filePath("Ordner"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                std::puts("no name box");
                std::fflush(stdout);
                return;
            }
            name->setText(QStringLiteral("NEU.KVR"));
            static_cast<QDialog *>(dialog)->accept();
        } else {
            std::puts(DialogOpen);
            std::fflush(stdout);
        }
    });
    look.start();
    editor::DialogFileChooser chooser;
    if (!chooser.askOpenName())
        return 3;
    chooser.askOpenName();
    // Only an end from outside was expected.
    return 4;
}

} // namespace

class tst_NoLitter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nothingLeftWhateverEndsIt_data();
    void nothingLeftWhateverEndsIt();
    void busesAsTheDesktopGivesThem_data();
    void busesAsTheDesktopGivesThem();

private:
    QString mProgram;
    // An X server resets once its last client has gone, and forgets its root window's
    // properties: this one keeps the test's server as a desktop's is.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> mScreen {nullptr,
                                                                             xcb_disconnect};
};

void tst_NoLitter::initTestCase()
{
    // The program needs an X server for a session bus to be started behind its back at all.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb")
        || qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("Needs an X server of the test's own: runs in tst_nolitter_x11, under xvfb-run");
    for (const char *tool : {"xwininfo", "xprop", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian: x11-utils, dbus-daemon)")
                                     .arg(tool)));
    }
    mScreen.reset(xcb_connect(nullptr, nullptr));
    QVERIFY(mScreen && !xcb_connection_has_error(mScreen.get()));
    mProgram = QStringLiteral(ZIZORAVIR_PROGRAM);
    QVERIFY(QFileInfo(mProgram).isExecutable());
    // A screen reader's bus of another test must not be taken for this one's.
    QVERIFY2(accessibilityBusOnScreen().isEmpty(), "AT_SPI_BUS is already on the root window");
}

void tst_NoLitter::nothingLeftWhateverEndsIt_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<int>("signal");
    // The program as it starts, and Qt's dialog used as the program uses it, with one dialog
    // gone (which noted its history) and the next one open when the end comes. Neither has a
    // session bus, as under xvfb-run or ssh -X.
    QTest::newRow("program, SIGTERM") << false << SIGTERM;
    QTest::newRow("program, SIGHUP (session closed)") << false << SIGHUP;
    QTest::newRow("program, SIGKILL") << false << SIGKILL;
    QTest::newRow("dialog used, SIGTERM") << true << SIGTERM;
    QTest::newRow("dialog used, SIGHUP (session closed)") << true << SIGHUP;
    QTest::newRow("dialog used, SIGKILL") << true << SIGKILL;
}

void tst_NoLitter::nothingLeftWhateverEndsIt()
{
    QFETCH(bool, dialog);
    QFETCH(int, signal);
    const testsupport::Watchdog watchdog("a start ended by a signal", std::chrono::seconds(120));
    Surroundings surroundings;
    QVERIFY(surroundings.make());
    // Should a check fail first, what the start launched ends still.
    const auto endBuses = qScopeGuard([&] { endBusProcessesOf(surroundings.home()); });
    const QStringList homeBefore = testsupport::namesBelow(surroundings.home());

    QProcess program;
    program.setWorkingDirectory(surroundings.work());
    QProcessEnvironment environment = surroundings.environment();
    if (dialog) {
        // Off the screen: the dialog needs no X server, and this program no bus.
        environment.remove("DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {UseDialogUntilEnded});
    } else {
        program.setProcessEnvironment(environment);
        program.start(mProgram, QStringList());
    }
    QVERIFY(program.waitForStarted());
    QByteArray output;
    if (dialog) {
        QTRY_VERIFY2_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains(DialogOpen),
                                  qPrintable(program.readAllStandardError()), StartTimeout);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(editorWindowShown(), StartTimeout);
    }
    QCOMPARE(program.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(StartTimeout));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    const QList<qint64> leftRunning = busProcessesOf(surroundings.home());
    const bool busesEnded = endBusProcessesOf(surroundings.home());

    QCOMPARE(testsupport::namesBelow(surroundings.temporary()), QStringList());
    QCOMPARE(testsupport::namesBelow(surroundings.home()), homeBefore);
    QCOMPARE(leftRunning, QList<qint64>());
    QVERIFY(busesEnded);
}

void tst_NoLitter::busesAsTheDesktopGivesThem_data()
{
    QTest::addColumn<QString>("sessionBus");
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<bool>("onSessionBus");
    QTest::addColumn<bool>("onAccessibilityBus");
    // sessionBus: none, "runtime" (a bus at $XDG_RUNTIME_DIR/bus, as systemd gives it) or
    // "address" (DBUS_SESSION_BUS_ADDRESS, as dbus-launch gives it). screenReader: an
    // accessibility bus that announces itself on the root window, as a screen reader's desktop
    // does; its launcher has a session bus of its own that the program does not see.
    QTest::newRow("no session bus") << QString() << false << false << false;
    QTest::newRow("session bus in the runtime folder") << "runtime" << false << true << false;
    QTest::newRow("session bus address set") << "address" << false << true << false;
    QTest::newRow("no session bus, accessibility bus on the screen")
            << QString() << true << false << true;
}

void tst_NoLitter::busesAsTheDesktopGivesThem()
{
    QFETCH(QString, sessionBus);
    QFETCH(bool, screenReader);
    QFETCH(bool, onSessionBus);
    QFETCH(bool, onAccessibilityBus);
    const testsupport::Watchdog watchdog("a start on the desktop's buses",
                                         std::chrono::seconds(120));
    // The accessibility bus is found or not without dbus-launch too.
    if (sessionBus.isEmpty() && !screenReader
        && QStandardPaths::findExecutable("dbus-launch").isEmpty())
        QSKIP("dbus-launch is not installed (Debian: dbus-x11): no start could launch a bus");
    const QString launcher = QStandardPaths::findExecutable(
            "at-spi-bus-launcher", {"/usr/libexec", "/usr/lib/at-spi2-core"});
    if (screenReader && launcher.isEmpty())
        QSKIP("at-spi-bus-launcher is not installed (Debian: at-spi2-core)");
    Surroundings surroundings;
    QVERIFY(surroundings.make());
    // Should a check fail first, what the start or the test launched ends still.
    const auto endBuses = qScopeGuard([&] { endBusProcessesOf(surroundings.home()); });
    QProcessEnvironment environment = surroundings.environment();

    Helper session;
    QString sessionAddress;
    if (!sessionBus.isEmpty()) {
        sessionAddress = startBus(session, environment,
                                  sessionBus == "runtime" ? surroundings.runtime() + "/bus"
                                                          : surroundings.path("session-bus"));
        QVERIFY2(!sessionAddress.isEmpty(), qPrintable(session.process.readAllStandardError()));
        if (sessionBus == "address")
            environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
    }

    Helper launcherSession;
    Helper accessibility;
    QString accessibilityAddress;
    // The launcher notes its bus on the root window, where the next start would find it.
    const auto endAccessibility = [&] {
        accessibility.end();
        xTool("xprop", {"-root", "-remove", "AT_SPI_BUS"});
    };
    const auto endedAnyway = qScopeGuard(endAccessibility);
    if (screenReader) {
        QVERIFY(QDir().mkpath(surroundings.path("launcher-runtime")));
        QVERIFY(QFile::setPermissions(surroundings.path("launcher-runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment launcherEnvironment = environment;
        launcherEnvironment.insert("XDG_RUNTIME_DIR", surroundings.path("launcher-runtime"));
        const QString launcherBus =
                startBus(launcherSession, launcherEnvironment, surroundings.path("launcher-bus"));
        QVERIFY(!launcherBus.isEmpty());
        launcherEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", launcherBus);
        accessibility.process.setProcessEnvironment(launcherEnvironment);
        accessibility.process.start(launcher, {"--launch-immediately"});
        QVERIFY(accessibility.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!(accessibilityAddress = accessibilityBusOnScreen()).isEmpty(),
                                 StartTimeout);
    }
    const QList<qint64> busesBefore = busProcessesOf(surroundings.home());
    const QStringList homeBefore = testsupport::namesBelow(surroundings.home());

    QProcess program;
    program.setWorkingDirectory(surroundings.work());
    program.setProcessEnvironment(environment);
    program.start(mProgram, QStringList());
    QVERIFY(program.waitForStarted());
    const uint pid = static_cast<uint>(program.processId());
    QTRY_VERIFY_WITH_TIMEOUT(editorWindowShown(), StartTimeout);
    if (onSessionBus)
        QTRY_VERIFY_WITH_TIMEOUT(pidsOnBus(sessionAddress).contains(pid), StartTimeout);
    if (onAccessibilityBus)
        QTRY_VERIFY_WITH_TIMEOUT(pidsOnBus(accessibilityAddress).contains(pid), StartTimeout);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(StartTimeout));

    const QList<qint64> busesAfter = busProcessesOf(surroundings.home());
    const QStringList homeAfter = testsupport::namesBelow(surroundings.home());
    endAccessibility();
    launcherSession.end();
    session.end();
    const bool busesEnded = endBusProcessesOf(surroundings.home());

    QCOMPARE(busesAfter, busesBefore);
    QCOMPARE(homeAfter, homeBefore);
    QCOMPARE(testsupport::namesBelow(surroundings.temporary()), QStringList());
    QVERIFY(busesEnded);
}

// The tests start this program again to use the dialog as the program does.
int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], UseDialogUntilEnded) == 0) {
        QApplication app(argc, argv);
        return useDialogUntilEnded();
    }
    // The test itself needs no window system, and so no bus.
    QCoreApplication app(argc, argv);
    tst_NoLitter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nolitter.moc"
