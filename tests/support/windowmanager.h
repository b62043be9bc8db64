#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

/** The message a test skips with when it cannot have a window manager; empty when it can. */
inline QString noWindowManager()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("A window manager needs an X server (the _x11 run), not ")
                + QGuiApplication::platformName();
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return QStringLiteral("openbox is not installed (apt-get install openbox)");
    return {};
}

/**
 * Waits until the window is on the screen and, with a window manager, framed by it, so that its
 * geometry is the one the window manager gave it and no longer the one the program asked for.
 */
inline bool waitUntilPlaced(QWidget *window, bool framed)
{
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    if (!framed)
        return true;
    if (!QTest::qWaitFor([window] { return !window->windowHandle()->frameMargins().isNull(); }))
        return false;
    // A window manager may still move a window it has just framed, and the program may move it
    // once it is on the screen. The window manager does what it is asked in turn, and the X
    // server reports in turn: once a window shown after this one is framed too, all it did to
    // this one has been reported, and Qt, which reads the reports in turn, has taken it in. The
    // probe takes no focus and is shown without activation, so it changes no window's state.
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    probe.setAttribute(Qt::WA_ShowWithoutActivating);
    probe.setGeometry(0, 0, 1, 1);
    probe.show();
    if (!QTest::qWaitForWindowExposed(&probe)
        || !QTest::qWaitFor([&probe] { return !probe.windowHandle()->frameMargins().isNull(); }))
        return false;
    // A widget takes in its window's frame only when it learns of a move or a resize, and one
    // framed where it stood learns of none: it is told once more where it is.
    QMoveEvent stillThere(window->windowHandle()->position(), window->windowHandle()->position());
    QCoreApplication::sendEvent(window->windowHandle(), &stillThere);
    return window->frameGeometry() != window->geometry();
}

/**
 * openbox on the test's X server while this lives, stopped again by the process id it was
 * started with. Its configuration and cache folders are empty ones of its own, so it runs with
 * the system's defaults and reads and writes nothing of the user's.
 */
class WindowManager
{
public:
    WindowManager() = default;
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    ~WindowManager() { stop(); }

    /** Starts openbox and waits until it puts frames around windows; false if it does not. */
    bool start()
    {
        if (!mHome.isValid())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), mHome.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome.filePath("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), mHome.filePath("cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), mHome.filePath("data"));
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::MergedChannels);
        mProcess.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!mProcess.waitForStarted(5000))
            return false;

        // openbox frames the windows that are on the screen once it runs, and each one shown
        // after; so a window with a frame says it is at work.
        QWidget probe;
        probe.setWindowTitle(QStringLiteral("probe"));
        probe.setGeometry(600, 500, 50, 50);
        probe.show();
        const bool framed = QTest::qWaitFor(
                [&] {
                    return mProcess.state() == QProcess::Running
                            && !probe.windowHandle()->frameMargins().isNull();
                },
                10000);
        if (!framed)
            qWarning("openbox put no frame around a window: %s", mProcess.readAll().constData());
        return framed;
    }

    void stop()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir mHome;
    QProcess mProcess;
};

} // namespace testsupport
