#include "program.h"
#include "editorwindow.h"
#include "selectionwindow.h"
#include "settingswindow.h"
#include "scriptedprompter.h"
#include "testfiles.h"
#include "windowmanager.h"
#include "windowfont.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace testsupport;

namespace {

/** The names the folder holds: the factory levels and the examples, twenty in all. */
QStringList levelNames()
{
    QStringList names;
    for (int i = 1; i <= 16; ++i)
        names << QString("raum%1.kvr").arg(i);
    for (int i = 1; i <= 4; ++i)
        names << QString("IRRGANG%1.KVR").arg(i);
    return names;
}

/** The scale the run was started with, as the messages name it. */
QString scale(QWidget *window)
{
    return QString("scale %1").arg(window->devicePixelRatioF());
}

/** The inside of a label's border. */
QRect insideBorder(const QLabel *label)
{
    const int frame = label->frameWidth();
    return label->rect().adjusted(frame, frame, -frame, -frame);
}

/** Where the pictures differ: the smallest rectangle holding every pixel that is not the same. */
QRect difference(const QImage &image, const QImage &other)
{
    QRect differing;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != other.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
        }
    }
    return differing;
}

/** The rectangle in the widget's picture, in its pixels, that `rect` covers. */
QRect inPicture(const QRect &rect, const QImage &picture)
{
    const qreal ratio = picture.devicePixelRatio();
    return QRect(QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
                 QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
}

/**
 * A button's text as it is drawn, the pixels in which the button differs from itself without its
 * text: inside the room the style gives a button's contents, with room to spare on either side.
 */
void checkButton(QPushButton *button, const QString &where)
{
    const QString text = button->text();
    const QImage drawn = button->grab().toImage();
    button->setText(QString());
    const QImage bare = button->grab().toImage();
    button->setText(text);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QRect room = inPicture(
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button), drawn);
    const QRect ink = difference(drawn, bare);
    QVERIFY2(!ink.isNull() && ink.left() > room.left() && ink.right() < room.right()
                     && ink.top() >= room.top() && ink.bottom() <= room.bottom(),
             qPrintable(QString("%1: \"%2\" drawn in %3×%4 at %5,%6 of %7×%8 at %9,%10 (pixels)")
                                .arg(where, text)
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(ink.left())
                                .arg(ink.top())
                                .arg(room.width())
                                .arg(room.height())
                                .arg(room.left())
                                .arg(room.top())));
}

/** Where the label draws its text: every pixel inside the border that is not its background. */
QRect drawnText(QLabel *label)
{
    const QImage image = label->grab().toImage();
    const QRect inside = inPicture(insideBorder(label), image);
    const QRgb background = image.pixel(inside.topLeft());
    QRect drawn;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixel(x, y) != background)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    return drawn;
}

/**
 * The label's text as it is drawn: all of it, as much as the label draws with room for any number
 * of lines below, and clear of its border: at least as far from it on the right as on the left.
 */
void checkLabel(QLabel *label, const QString &where)
{
    const QString what =
            QString("%1: %2 \"%3\"").arg(where, label->objectName(), label->text().left(30));
    const QRect drawn = drawnText(label);
    const QRect place = label->geometry();
    label->resize(place.width(), 4 * place.height());
    const QRect unbounded = drawnText(label);
    label->setGeometry(place);
    QVERIFY2(drawn == unbounded,
             qPrintable(QString("%1: drawn %2 px high, %3 with room below")
                                .arg(what)
                                .arg(drawn.height())
                                .arg(unbounded.height())));
    if (label->text().isEmpty()) {
        QVERIFY2(drawn.isNull(), qPrintable(what));
        return;
    }
    QVERIFY2(!drawn.isNull(), qPrintable(what));
    const QImage image = label->grab().toImage();
    const QRect inside = inPicture(insideBorder(label), image);
    const int left = drawn.left() - inside.left();
    const int right = inside.right() - drawn.right();
    const int bottom = inside.bottom() - drawn.bottom();
    QVERIFY2(right >= left && bottom >= 1,
             qPrintable(QString("%1: drawn %2 px from the left border, %3 from the right, %4 from "
                                "the bottom")
                                .arg(what)
                                .arg(left)
                                .arg(right)
                                .arg(bottom)));
}

/** Every entry of the list whole, in its width, and no horizontal scroll bar. */
void checkList(QListWidget *list, const QString &where)
{
    QVERIFY2(!list->horizontalScrollBar()->isVisible(), qPrintable(where));
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = list->fontMetrics();
        option.rect = list->visualItemRect(item);
        option.text = item->text();
        option.features = QStyleOptionViewItem::HasDisplay;
        const QRect room =
                list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        const int text = list->fontMetrics().horizontalAdvance(item->text());
        // Across: the list scrolls up and down, but never sideways.
        QVERIFY2(text + 2 * margin <= room.width() && room.left() >= 0
                         && room.right() < list->viewport()->width(),
                 qPrintable(QString("%1: \"%2\" needs %3 in %4 from %5 in a viewport %6 wide")
                                    .arg(where, item->text())
                                    .arg(text + 2 * margin)
                                    .arg(room.width())
                                    .arg(room.left())
                                    .arg(list->viewport()->width())));
    }
}

/** Every visible button, bordered label and list of the window. */
void checkWindow(QWidget *window, const QString &where)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->isVisible())
            checkButton(button, where);
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && label->frameWidth() > 0)
            checkLabel(label, where);
    }
    for (QListWidget *list : window->findChildren<QListWidget *>())
        checkList(list, where);
}

/** Picks the list's entry `row` with Enter, as a user does. */
void pick(QListWidget *files, int row)
{
    files->setCurrentRow(row);
    QTest::keyClick(files, Qt::Key_Return);
}

/**
 * A folder with the twenty level files and a DATEN.DAT of nineteen names, the longest list the
 * selection window writes by itself.
 */
struct LevelFolder
{
    CurrentFolder folder;

    bool make()
    {
        if (!folder.isValid())
            return false;
        QByteArray list = "NoName\r\n";
        for (const QString &name : levelNames()) {
            if (!writeFile(name, "4\r\r\n"))
                return false;
            if (name != "IRRGANG4.KVR")
                list += name.toLatin1() + "\r\n";
        }
        return writeFile("DATEN.DAT", list + "ENDE\r\n");
    }
};

/** Why the windows' places on the screen cannot be checked here; empty when they can. */
QString placesUntestable(bool windowManager)
{
    if (QGuiApplication::platformName() == "wayland")
        return QStringLiteral("Wayland places windows itself");
    return windowManager ? noWindowManager() : QString();
}

/** Where a window's client area begins; the editor's is the area below its menu bar. */
QPoint clientTopLeft(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window))
        window = main->centralWidget();
    return window->mapToGlobal(QPoint(0, 0));
}

/**
 * The window's frame inside the screen's available area; on each side where its fixed place
 * (`fixed`, the client area's top-left) lies inside, at that place, and else touching the edge
 * it would cross: moved no further than it must.
 */
void checkOnScreen(QWidget *window, QPoint fixed, const QString &where)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint client = clientTopLeft(window);
    const QRect fixedFrame = frame.translated(fixed - client);
    const QString what = QString("%1: %2's frame %3,%4 %5×%6, client %7,%8, on %9,%10 %11×%12")
                                 .arg(where, window->objectName())
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(client.x())
                                 .arg(client.y())
                                 .arg(area.x())
                                 .arg(area.y())
                                 .arg(area.width())
                                 .arg(area.height());
    qInfo("%s", qPrintable(what));
    QVERIFY2(frame.width() <= area.width()
                     ? frame.left() >= area.left() && frame.right() <= area.right()
                     : frame.left() == area.left(),
             qPrintable(what));
    QVERIFY2(frame.height() <= area.height()
                     ? frame.top() >= area.top() && frame.bottom() <= area.bottom()
                     : frame.top() == area.top(),
             qPrintable(what));
    if (fixedFrame.left() >= area.left() && fixedFrame.right() <= area.right())
        QVERIFY2(client.x() == fixed.x(), qPrintable(what));
    else if (fixedFrame.right() > area.right() && frame.width() <= area.width())
        QVERIFY2(frame.right() == area.right(), qPrintable(what));
    if (fixedFrame.top() >= area.top() && fixedFrame.bottom() <= area.bottom())
        QVERIFY2(client.y() == fixed.y(), qPrintable(what));
    else if (fixedFrame.bottom() > area.bottom() && frame.height() <= area.height())
        QVERIFY2(frame.bottom() == area.bottom(), qPrintable(what));
    // So every control can be reached with the mouse.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (frame.height() <= area.height())
            QVERIFY2(area.contains(place), qPrintable(what + " " + button->text()));
    }
}

} // namespace

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowsTakeLayoutFont();
    void designFontWhereInstalled();
    void textsWhole_data();
    void textsWhole();
    void hintKeepsRoomForLongerNumbers_data();
    void hintKeepsRoomForLongerNumbers();
    void windowsOnTheScreen_data();
    void windowsOnTheScreen();

private:
    QFont mDesktopFont;
};

void tst_WindowLayout::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    mDesktopFont = QApplication::font();
}

void tst_WindowLayout::cleanup()
{
    QApplication::setFont(mDesktopFont);
}

void tst_WindowLayout::windowsTakeLayoutFont()
{
    LevelFolder folder;
    QVERIFY(folder.make());
    ScriptedPrompter prompter;
    app::Program program(prompter);
    program.editorWindow().findChild<QAction *>("einstell")->trigger();
    program.settingsWindow()->findChild<QPushButton *>("Command1")->click();

    const QString family = QFontDatabase::hasFamily("MS Sans Serif") ? QString("MS Sans Serif")
                                                                     : mDesktopFont.family();
    for (QWidget *window : QList<QWidget *> {&program.editorWindow(), program.settingsWindow(),
                                             program.selectionWindow()}) {
        QCOMPARE(window->font().family(), family);
        QCOMPARE(window->font().pixelSize(), 11); // 8.25 pt at 96 DPI
        QCOMPARE(window->font().weight(), QFont::Normal);
        // Controls keep it, or take a smaller one where their text would not fit.
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (control->isWindow())
                continue; // the menus, which size themselves to their texts
            QCOMPARE(control->font().family(), family);
            QVERIFY2(QFontInfo(control->font()).pixelSize() <= 11
                             && QFontInfo(control->font()).pixelSize() >= 8,
                     qPrintable(control->objectName()));
        }
    }
}

void tst_WindowLayout::designFontWhereInstalled()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has MS Sans Serif of its own: windowsTakeLayoutFont checks it is used");
#endif
    // The font the places were drawn for, as Wine ships it.
    const QString file = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
    if (QFontDatabase::hasFamily("MS Sans Serif"))
        QSKIP("MS Sans Serif is installed here: windowsTakeLayoutFont checks it is used");
    if (!QFile::exists(file))
        QSKIP("needs Wine's MS Sans Serif (apt-get install fonts-wine)");
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY(id >= 0);
    QVERIFY(QFontDatabase::hasFamily("MS Sans Serif"));
    const QFont font = ui::layoutFont();
    QFontDatabase::removeApplicationFont(id);
    QCOMPARE(font.families(), QStringList {"MS Sans Serif"});
    QCOMPARE(font.pixelSize(), 11);
    QVERIFY(!QFontDatabase::hasFamily("MS Sans Serif"));
    QCOMPARE(ui::layoutFont().family(), mDesktopFont.family());
}

void tst_WindowLayout::textsWhole_data()
{
    QTest::addColumn<QString>("family"); // empty: the desktop's own
    QTest::addColumn<int>("points");

    for (int points = 8; points <= 12; ++points)
        QTest::addRow("desktop font, %d pt", points) << QString() << points;
    // Families with a larger line spacing or wider letters than the usual one.
    for (const char *family : {"Nimbus Sans", "URW Gothic", "DejaVu Serif", "Noto Sans"})
        QTest::addRow("%s, 11 pt", family) << QString(family) << 11;
}

void tst_WindowLayout::textsWhole()
{
    QFETCH(QString, family);
    QFETCH(int, points);

    if (!family.isEmpty() && !QFontDatabase::hasFamily(family))
        QSKIP(qPrintable(family + " is not installed"));
    QFont desktop = mDesktopFont;
    if (!family.isEmpty())
        desktop.setFamilies({family});
    desktop.setPointSize(points);
    QApplication::setFont(desktop);

    LevelFolder folder;
    QVERIFY(folder.make());
    ScriptedPrompter prompter;
    app::Program program(prompter);
    editor::EditorWindow &editor = program.editorWindow();
    QObject::disconnect(&editor, &editor::EditorWindow::endRequested, nullptr, nullptr);
    ui::showWindow(&editor);
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString where = QString("%1 %2 pt, %3")
                                  .arg(family.isEmpty() ? "desktop font" : family)
                                  .arg(points)
                                  .arg(scale(&editor));
    checkWindow(&editor, where);
    if (QTest::currentTestFailed())
        return;

    editor.findChild<QAction *>("einstell")->trigger();
    levellist::SettingsWindow *settings = program.settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    auto *list = settings->findChild<QLabel *>("Label1");
    QCOMPARE(list->text().count('\n'), 19);
    checkWindow(settings, where);
    if (QTest::currentTestFailed())
        return;
    // About twenty lines fit (twenty at the layout font's usual 13 px a line): checkWindow saw
    // the nineteen the selection window writes drawn whole, as with room for more.
    qInfo("%s: Label1 has lines of %d px at %d px", qPrintable(where),
          list->fontMetrics().lineSpacing(), QFontInfo(list->font()).pixelSize());

    settings->findChild<QPushButton *>("Command1")->click();
    levellist::SelectionWindow *selection = program.selectionWindow();
    QVERIFY(QTest::qWaitForWindowExposed(selection));
    auto *files = selection->findChild<QListWidget *>("File1");
    QCOMPARE(files->count(), 20);
    for (int row = 10; row >= 0; --row)
        pick(files, row);
    QCOMPARE(selection->pickNumber(), 12);
    QVERIFY(selection->findChild<QLabel *>("Label2")->text().contains(" 12. "));
    checkWindow(selection, where);
}

void tst_WindowLayout::hintKeepsRoomForLongerNumbers_data()
{
    QTest::addColumn<int>("picks");
    QTest::newRow("first pick") << 0;
    QTest::newRow("tenth pick") << 9;
    QTest::newRow("after a failed save") << 21;
}

void tst_WindowLayout::hintKeepsRoomForLongerNumbers()
{
    QFETCH(int, picks);

    LevelFolder folder;
    QVERIFY(folder.make());
    QFile::remove("DATEN.DAT"); // the automatic save fails, and picking goes on
    ScriptedPrompter prompter;
    levellist::SelectionWindow selection(prompter);
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    auto *files = selection.findChild<QListWidget *>("File1");
    for (int i = 0; i < picks; ++i) {
        if (i == 18)
            prompter.answer({false}); // no new DATEN.DAT
        pick(files, i % files->count());
    }
    QCOMPARE(selection.pickNumber(), picks + 1);
    auto *hint = selection.findChild<QLabel *>("Label2");
    QVERIFY(hint->text().contains(QString(" %1. ").arg(picks + 1)));
    QCOMPARE(hint->geometry(), QRect(8, 344, 257, 33));
    checkLabel(hint, scale(&selection));
    checkLabel(selection.findChild<QLabel *>("Label1"), scale(&selection));
}

void tst_WindowLayout::windowsOnTheScreen_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("openbox") << true;
#endif
}

void tst_WindowLayout::windowsOnTheScreen()
{
    QFETCH(bool, windowManager);

    if (const QString why = placesUntestable(windowManager); !why.isEmpty())
        QSKIP(qPrintable(why));
    WindowManager manager;
    QVERIFY(!windowManager || manager.start());
    LevelFolder folder;
    QVERIFY(folder.make());
    ScriptedPrompter prompter;
    app::Program program(prompter);
    editor::EditorWindow &editor = program.editorWindow();
    QObject::disconnect(&editor, &editor::EditorWindow::endRequested, nullptr, nullptr);

    const QString where = QString("%1, %2").arg(QTest::currentDataTag(), scale(&editor));
    ui::showWindow(&editor);
    QVERIFY(waitUntilPlaced(&editor, windowManager));
    QTRY_VERIFY2(editor.frameGeometry().bottom() <= editor.screen()->availableGeometry().bottom(),
                 qPrintable(where));
    checkOnScreen(&editor, QPoint(220, 179), where);
    if (QTest::currentTestFailed())
        return;

    editor.findChild<QAction *>("einstell")->trigger();
    QWidget *settings = program.settingsWindow();
    QVERIFY(waitUntilPlaced(settings, windowManager));
    const QRect area = settings->screen()->availableGeometry();
    QTRY_VERIFY2(settings->frameGeometry().height() > area.height()
                         || settings->frameGeometry().bottom() <= area.bottom(),
                 qPrintable(where));
    checkOnScreen(settings, QPoint(137, 128), where);
    if (QTest::currentTestFailed())
        return;

    // Shown again after "Abbrechen", and again after that.
    for (int visit = 1; visit <= 2; ++visit) {
        settings->findChild<QPushButton *>("Command1")->click();
        QWidget *selection = program.selectionWindow();
        QVERIFY(waitUntilPlaced(selection, windowManager));
        QTRY_VERIFY2(selection->frameGeometry().height() > area.height()
                             || selection->frameGeometry().bottom() <= area.bottom(),
                     qPrintable(where));
        checkOnScreen(selection, QPoint(191, 140), where + QString(", visit %1").arg(visit));
        if (QTest::currentTestFailed())
            return;
        selection->findChild<QPushButton *>("Command2")->click();
        QVERIFY(waitUntilPlaced(settings, windowManager));
    }
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
