#include "windowparts.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

class tst_WindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void fixedWindowHasSingleFixedBorder();
};

void tst_WindowFrame::fixedWindowHasSingleFixedBorder()
{
#ifdef Q_OS_WIN
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("Windows' window styles exist on Windows' own platform alone");
    QWidget window(nullptr, ui::FixedWindowFlags);
    window.setFixedSize(162, 209);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    // A title with the system menu and its close box, the fixed dialog border instead of the
    // sizing frame, and neither minimise nor maximise box.
    QCOMPARE(style & WS_CAPTION, LONG_PTR(WS_CAPTION));
    QCOMPARE(style & WS_SYSMENU, LONG_PTR(WS_SYSMENU));
    QCOMPARE(style & WS_THICKFRAME, LONG_PTR(0));
    QCOMPARE(style & WS_MINIMIZEBOX, LONG_PTR(0));
    QCOMPARE(style & WS_MAXIMIZEBOX, LONG_PTR(0));
#else
    QSKIP("The frame of an X11 or Wayland window is the window manager's: see the windows' tests");
#endif
}

QTEST_MAIN(tst_WindowFrame)
#include "tst_windowframe.moc"
