/*
 * Checks the picture tooltips of the level list: an entry's tooltip is one embedded PNG of the
 * level in its file, read when it is asked for, and absent once the file has given way to
 * something else. The tests write level files first, then show the window so that it lists them,
 * and then take the tooltip from the entry or from QToolTip. pictureIn() decodes it and
 * pictureMismatch() compares it with the expected walls. Files that could block a reader replace
 * the listed ones only after the listing, and are asked about under a Watchdog.
 */
#include "selectionwindow.h"
#include "picturetesting.h"
#include "levelpicture.h"
#include "levelfile.h"
#include "gridtesting.h"
#include "obstacles.h"
#include "scriptedprompter.h"
#include "selectionfixture.h"
#include "testfiles.h"
#include "watchdog.h"
#ifdef Q_OS_LINUX
#include "endlessfiles.h"
#endif

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolTip>

#include <memory>
#include <optional>
#include <vector>

using namespace testsupport;

namespace {

using Selection = SelectionFixture;

/** The picture a tooltip shows, when it is just one embedded PNG picture. */
std::optional<QImage> pictureIn(const QString &toolTip)
{
    // Anchored at both ends, so a file name or any other text beside the picture makes the match
    // fail.
    static const QRegularExpression image(
            QStringLiteral(R"re(^<img src="data:image/png;base64,([A-Za-z0-9+/=]+)">$)re"));
    const QRegularExpressionMatch match = image.match(toolTip);
    if (!match.hasMatch())
        return std::nullopt;
    QImage picture;
    // A match only shows that the characters belong to base64; the bytes must still decode as an
    // image.
    if (!picture.loadFromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG"))
        return std::nullopt;
    return picture;
}

/** What keeps `picture` from showing the level `walls` cell by cell; empty when nothing does. */
QString pictureMismatch(const QImage &picture, const std::vector<int> &walls)
{
    // Goes into each message about the dimensions, so that a failed check tells what was drawn.
    const QString size = QString("%1 × %2 pixels").arg(picture.width()).arg(picture.height());
    if (picture.width() != picture.height())
        return "not square: " + size;
    const int cellSize = picture::cellSizeFor(picture.width());
    if (cellSize < picture::SmallestCellSize)
        return QString("cells of %1 pixels: ").arg(cellSize) + size;
    // Turns the cell size back into a width. A picture whose width belongs to no field of whole
    // cells is refused here, before cells are looked up at wrong places.
    if (picture.width() != picture::fieldSide(cellSize))
        return QString("no field of cells of %1 pixels: ").arg(cellSize) + size;
    return firstWrongCell(picture, cellSize, gridWith(walls));
}

} // namespace

// Qt Test runs the private slots as tests, calling init() and cleanup() around each data row; a
// slot ending in _data supplies the rows for the one named without it.
class tst_SelectionToolTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictureOfTheLevel_data();
    void pictureOfTheLevel();
    void namesStayPlainText();
    void readWhenAsked();
    void noPicture_data();
    void noPicture();
    void shownWhenThePointerRests_data();
    void shownWhenThePointerRests();

private:
    // Held only from init() to cleanup(), so that no two rows share one.
    std::unique_ptr<CurrentFolder> mFolder;
};

void tst_SelectionToolTip::initTestCase()
{
    // Otherwise closing the last visible window would ask the application to quit, which could
    // disturb the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_SelectionToolTip::init()
{
    mFolder = std::make_unique<CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_SelectionToolTip::cleanup()
{
    mFolder.reset();
}

void tst_SelectionToolTip::pictureOfTheLevel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<int>>("walls");
    // In the level bytes each wall number ends with \r, and \r\n closes the list. With no number
    // before it, the level has no walls.
    QTest::newRow("empty-level") << QByteArray("\r\n") << std::vector<int> {};
    QTest::newRow("some-walls") << QByteArray("4\r21\r77\r400\r\r\n")
                                << std::vector<int> {4, 21, 77, 400};
    QTest::newRow("walls-on-start-cells")
            << QByteArray("1\r2\r3\r4\r\r\n") << std::vector<int> {1, 2, 3, 4};
    // No bytes at all count as a level without walls, not as an unreadable file.
    QTest::newRow("empty-file") << QByteArray() << std::vector<int> {};
    model::LevelGrid full;
    full.FillAll();
    // Bytes and expected walls come from the same grid, so this row also ties WriteLevel() to what
    // the tooltip reads.
    QTest::newRow("full-level") << QByteArray::fromStdString(model::WriteLevel(full))
                                << wallsOf(full);
}

void tst_SelectionToolTip::pictureOfTheLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<int>, walls);
    QVERIFY(writeFile("LEVEL.KVR", bytes));
    // A second level with a different wall, so that a picture drawn from the wrong file would not
    // match.
    QVERIFY(writeFile("OTHER.KVR", "5\r\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    QListWidgetItem *entry = selection.entry("LEVEL.KVR");
    QVERIFY(entry);
    const std::optional<QImage> picture = pictureIn(entry->toolTip());
    // Cut to 80 characters, since the base64 text of a picture would flood the message.
    QVERIFY2(picture, qPrintable(entry->toolTip().left(80)));
    const QString wrong = pictureMismatch(*picture, walls);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // At the field's own size, as the editor shows the level.
    QCOMPARE(picture->size(), QSize(161, 161));
}

void tst_SelectionToolTip::namesStayPlainText()
{
#ifdef Q_OS_WIN
    // Windows takes no < or > in a name; an entity is markup as well.
    const QString markup = "&lt;B&gt;FETT.KVR";
#else
    const QString markup = "<B>FETT.KVR";
#endif
    QVERIFY(writeFile(markup, "4\r\r\n"));
    QVERIFY(writeFile("A.KVR", "4\r\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    QCOMPARE(selection.files()->count(), 2);
    for (int row = 0; row < selection.files()->count(); ++row) {
        const QListWidgetItem *item = selection.files()->item(row);
        // The picture belongs in the tooltip alone; the entry itself shows its name without an
        // icon.
        QVERIFY(item->data(Qt::DecorationRole).isNull());
        QVERIFY(item->data(Qt::DisplayRole).toString().endsWith(".KVR"));
        // pictureIn() accepts nothing beside the image, so this also shows that the name, markup
        // or not, stays out of the tooltip.
        QVERIFY(pictureIn(item->toolTip()));
    }
    QVERIFY(selection.entry(markup));
}

void tst_SelectionToolTip::readWhenAsked()
{
    QVERIFY(writeFile("LEVEL.KVR", "4\r\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    // Rewritten after the listing: walls 5 and 6 in the picture mean the file was read on request,
    // while wall 4 would mean contents kept from the listing.
    QVERIFY(writeFile("LEVEL.KVR", "5\r6\r\r\n"));
    const std::optional<QImage> picture = pictureIn(selection.entry("LEVEL.KVR")->toolTip());
    QVERIFY(picture);
    const QString wrong = pictureMismatch(*picture, {5, 6});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_SelectionToolTip::noPicture_data()
{
    QTest::addColumn<QString>("becomes");
    // Matches none of the branches in noPicture(), so the file just stays away.
    QTest::newRow("removed") << "removed";
    QTest::newRow("a-folder") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("a-pipe") << "pipe";
#endif
    QTest::newRow("a-huge-file") << "huge";
#ifdef Q_OS_LINUX
    QTest::newRow("a-link-to-a-file-that-never-ends") << "endless";
    QTest::newRow("a-file-whose-open-would-wait-for-a-lease") << "leased";
    QTest::newRow("a-link-to-a-file-whose-read-would-wait") << "kernel messages";
#endif
}

void tst_SelectionToolTip::noPicture()
{
    QFETCH(QString, becomes);
    QVERIFY(writeFile("LEVEL.KVR", "4\r\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    QListWidgetItem *entry = selection.entry("LEVEL.KVR");
    QVERIFY(entry);
    // Shows that the entry has a picture to begin with, so that its absence later is due to the
    // replacement.
    QVERIFY(pictureIn(entry->toolTip()));

    // After listing, the file gives way to something that is no level file.
    QVERIFY(QFile::remove("LEVEL.KVR"));
    if (becomes == "folder") {
        QVERIFY(QDir().mkdir("LEVEL.KVR"));
    } else if (becomes == "pipe") {
        QVERIFY(makeObstacle("fifo", "LEVEL.KVR"));
    } else if (becomes == "huge") {
        QVERIFY(writeFile("LEVEL.KVR", "4\r"));
        // Starts like a level, then grows to 1 << 30 bytes, which is 1 GiB, without that much
        // being written.
        QVERIFY(QFile::resize("LEVEL.KVR", qint64(1) << 30));
    }
#ifdef Q_OS_LINUX
    // Declared outside the branches so that the lease is still held when the tooltip is asked for
    // below.
    std::optional<HeldLease> lease;
    if (becomes == "endless") {
        QVERIFY(QFile::link(EndlessFile, "LEVEL.KVR"));
    } else if (becomes == "kernel messages") {
        // Where a read would not wait, the row could prove nothing, so it is skipped with the
        // reason.
        if (const std::optional<QString> reason = cannotWaitOnKernelMessages())
            QSKIP(qPrintable(*reason));
        QVERIFY(QFile::link(KernelMessages, "LEVEL.KVR"));
    } else if (becomes == "leased") {
        QVERIFY(writeFile("LEVEL.KVR", "4\r\r\n"));
        lease.emplace("LEVEL.KVR");
        if (!lease->held())
            QSKIP(CannotLease);
    }
#endif
    // Bounds the request below to five seconds, as a blocked read would otherwise hang the whole
    // test run.
    const Watchdog watchdog("the tooltip of " + becomes.toStdString(), std::chrono::seconds(5));
    // Null rather than an empty text: the entry offers no tooltip at all, yet stays listed under
    // its name.
    QVERIFY(entry->data(Qt::ToolTipRole).isNull());
    QCOMPARE(entry->text(), QStringLiteral("LEVEL.KVR"));
}

void tst_SelectionToolTip::shownWhenThePointerRests_data()
{
    QTest::addColumn<bool>("thenPipe");
    QTest::newRow("level") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("level, then a pipe") << true;
#endif
}

void tst_SelectionToolTip::shownWhenThePointerRests()
{
    QFETCH(bool, thenPipe);
    QVERIFY(writeFile("LEVEL.KVR", "4\r77\r\r\n"));
    // Still a level at this point, so that it gets listed; a pipe takes its place further down.
    QVERIFY(writeFile("PIPE.KVR", "4\r\r\n"));
    Selection selection;
    QVERIFY(selection.show());
    QWidget *viewport = selection.files()->viewport();
    // visualItemRect() uses viewport coordinates, which is why the event goes to the viewport and
    // not to the list.
    const QRect place = selection.files()->visualItemRect(selection.entry("LEVEL.KVR"));
    QHelpEvent rest(QEvent::ToolTip, place.center(), viewport->mapToGlobal(place.center()));
    QApplication::sendEvent(viewport, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    const std::optional<QImage> picture = pictureIn(QToolTip::text());
    QVERIFY(picture);
    const QString wrong = pictureMismatch(*picture, {4, 77});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    if (!thenPipe)
        return;

    // A pipe that appears under a listed name shows nothing and blocks nothing.
    QVERIFY(QFile::remove("PIPE.KVR"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here.
    QVERIFY(makeObstacle("fifo", "PIPE.KVR"));
    const QRect pipePlace = selection.files()->visualItemRect(selection.entry("PIPE.KVR"));
    const Watchdog watchdog("the tooltip of a pipe", std::chrono::seconds(5));
    // The tip shown before is gone, label and all, so that any text now would be a new tip's.
    QTRY_VERIFY(QToolTip::text().isEmpty());
    QHelpEvent restOnPipe(QEvent::ToolTip, pipePlace.center(),
                          viewport->mapToGlobal(pipePlace.center()));
    QApplication::sendEvent(viewport, &restOnPipe);
    // A tip gets its text as the rest is handled, and any fading in is queued from there: once
    // the queued events have run, a tip on its way would show by its text if not yet on screen.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(QToolTip::text().isEmpty());
    QVERIFY(!QToolTip::isVisible());
}

// The class is declared in this source file, so the moc output has to be included here as well.
QTEST_MAIN(tst_SelectionToolTip)
#include "tst_selectiontooltip.moc"
