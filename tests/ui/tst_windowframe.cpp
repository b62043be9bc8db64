/*
 * Checks the frame that a fixed window gets and the arithmetic that moves a rectangle into an
 * area. The frame test shows a real window and reads its style back from Windows, and skips itself
 * on other platforms. The other test needs no window: it runs a table of rectangles against one
 * area.
 */
#include "windowparts.h"

#include <QGuiApplication>
#include <QRect>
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
    void movedInto_data();
    void movedInto();
};

void tst_WindowFrame::fixedWindowHasSingleFixedBorder()
{
#ifdef Q_OS_WIN
    // Under another platform plugin winId() is no window handle that Windows knows.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        QSKIP("Windows' window styles exist on Windows' own platform alone");
    QWidget window(nullptr, ui::FixedWindowFlags);
    window.setFixedSize(162, 209);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto handle = reinterpret_cast<HWND>(window.winId());
    // WS_CAPTION is made of two bits, so the masked value is compared with the whole constant; a
    // border alone would set one of them.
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

void tst_WindowFrame::movedInto_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("moved");
    // The area: x from 100 to 899, y from 50 to 649.
    QTest::newRow("inside") << QRect(200, 100, 300, 200) << QRect(200, 100, 300, 200);
    QTest::newRow("filling it") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
    QTest::newRow("left of it") << QRect(40, 100, 300, 200) << QRect(100, 100, 300, 200);
    QTest::newRow("above it") << QRect(200, -30, 300, 200) << QRect(200, 50, 300, 200);
    // The last column is 601 + 300 - 1 = 900, one past 899, so x becomes 600.
    QTest::newRow("one pixel over the right")
            << QRect(601, 100, 300, 200) << QRect(600, 100, 300, 200);
    QTest::newRow("below it") << QRect(200, 600, 300, 200) << QRect(200, 450, 300, 200);
    // Each direction is moved by itself: x to 900 - 300 = 600, y to 650 - 200 = 450.
    QTest::newRow("past the bottom right corner")
            << QRect(1000, 700, 300, 200) << QRect(600, 450, 300, 200);
    // Too wide to fit, so the left edge is the one kept inside: x is 100 and the right end reaches
    // 999.
    QTest::newRow("wider, from the right")
            << QRect(500, 100, 900, 200) << QRect(100, 100, 900, 200);
    QTest::newRow("wider, from the left") << QRect(0, 100, 900, 200) << QRect(100, 100, 900, 200);
    // The same upwards: the top goes to 50 and the bottom hangs over at 749.
    QTest::newRow("taller, past the bottom")
            << QRect(200, 300, 300, 700) << QRect(200, 50, 300, 700);
}

void tst_WindowFrame::movedInto()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, moved);
    // The expected values in the table hold for this area only.
    QCOMPARE(ui::movedInto(rect, QRect(100, 50, 800, 600)), moved);
}

QTEST_MAIN(tst_WindowFrame)
#include "tst_windowframe.moc"
