#include "selectionwindow.h"
#include "picturetesting.h"
#include "levelpicture.h"
#include "levelfile.h"
#include "gridtesting.h"
#include "obstacles.h"
#include "scriptedprompter.h"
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

/** A selection window alone, showing the current folder's level files. */
struct Selection
{
    ScriptedPrompter prompter;
    levellist::SelectionWindow window {prompter};

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QListWidget *files() const { return window.findChild<QListWidget *>("File1"); }

    QListWidgetItem *entry(const QString &name) const
    {
        const QList<QListWidgetItem *> found = files()->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    }
};

/** The picture a tooltip shows, when it is just one embedded PNG picture. */
std::optional<QImage> pictureIn(const QString &toolTip)
{
    static const QRegularExpression image(
            QStringLiteral(R"re(^<img src="data:image/png;base64,([A-Za-z0-9+/=]+)">$)re"));
    const QRegularExpressionMatch match = image.match(toolTip);
    if (!match.hasMatch())
        return std::nullopt;
    QImage picture;
    if (!picture.loadFromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG"))
        return std::nullopt;
    return picture;
}

/** Fails the running test unless `picture` shows the level `walls` cell by cell. */
void checkPicture(const QImage &picture, const std::vector<int> &walls)
{
    const model::LevelGrid grid = gridWith(walls);
    QVERIFY(picture.width() == picture.height());
    const int cellSize = picture::cellSizeFor(picture.width());
    QVERIFY(cellSize >= picture::SmallestCellSize);
    QCOMPARE(picture.width(), picture::fieldSide(cellSize));
    const QString wrong = firstWrongCell(picture, cellSize, grid);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

} // namespace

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
    std::unique_ptr<CurrentFolder> mFolder;
};

void tst_SelectionToolTip::initTestCase()
{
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
    QTest::newRow("empty-level") << QByteArray("\r\n") << std::vector<int> {};
    QTest::newRow("some-walls") << QByteArray("4\r21\r77\r400\r\r\n")
                                << std::vector<int> {4, 21, 77, 400};
    QTest::newRow("walls-on-start-cells")
            << QByteArray("1\r2\r3\r4\r\r\n") << std::vector<int> {1, 2, 3, 4};
    QTest::newRow("empty-file") << QByteArray() << std::vector<int> {};
    model::LevelGrid full;
    full.FillAll();
    QTest::newRow("full-level") << QByteArray::fromStdString(model::WriteLevel(full))
                                << wallsOf(full);
}

void tst_SelectionToolTip::pictureOfTheLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<int>, walls);
    writeFile("LEVEL.KVR", bytes);
    writeFile("OTHER.KVR", "5\r\r\n");
    Selection selection;
    QVERIFY(selection.show());
    QListWidgetItem *entry = selection.entry("LEVEL.KVR");
    QVERIFY(entry);
    const std::optional<QImage> picture = pictureIn(entry->toolTip());
    QVERIFY2(picture, qPrintable(entry->toolTip().left(80)));
    checkPicture(*picture, walls);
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
    writeFile(markup, "4\r\r\n");
    writeFile("A.KVR", "4\r\r\n");
    Selection selection;
    QVERIFY(selection.show());
    QCOMPARE(selection.files()->count(), 2);
    for (int row = 0; row < selection.files()->count(); ++row) {
        const QListWidgetItem *item = selection.files()->item(row);
        QVERIFY(item->data(Qt::DecorationRole).isNull());
        QVERIFY(item->data(Qt::DisplayRole).toString().endsWith(".KVR"));
        QVERIFY(pictureIn(item->toolTip()));
    }
    QVERIFY(selection.entry(markup));
}

void tst_SelectionToolTip::readWhenAsked()
{
    writeFile("LEVEL.KVR", "4\r\r\n");
    Selection selection;
    QVERIFY(selection.show());
    writeFile("LEVEL.KVR", "5\r6\r\r\n");
    const std::optional<QImage> picture = pictureIn(selection.entry("LEVEL.KVR")->toolTip());
    QVERIFY(picture);
    checkPicture(*picture, {5, 6});
}

void tst_SelectionToolTip::noPicture_data()
{
    QTest::addColumn<QString>("becomes");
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
    writeFile("LEVEL.KVR", "4\r\r\n");
    Selection selection;
    QVERIFY(selection.show());
    QListWidgetItem *entry = selection.entry("LEVEL.KVR");
    QVERIFY(entry);
    QVERIFY(pictureIn(entry->toolTip()));

    // After listing, the file gives way to something that is no level file.
    QVERIFY(QFile::remove("LEVEL.KVR"));
    if (becomes == "folder") {
        QVERIFY(QDir().mkdir("LEVEL.KVR"));
    } else if (becomes == "pipe") {
        QVERIFY(makeObstacle("fifo", "LEVEL.KVR"));
    } else if (becomes == "huge") {
        writeFile("LEVEL.KVR", "4\r");
        QVERIFY(QFile::resize("LEVEL.KVR", qint64(1) << 30));
    }
#ifdef Q_OS_LINUX
    std::optional<HeldLease> lease;
    if (becomes == "endless") {
        QVERIFY(QFile::link(EndlessFile, "LEVEL.KVR"));
    } else if (becomes == "kernel messages") {
        if (const std::optional<QString> reason = cannotWaitOnKernelMessages())
            QSKIP(qPrintable(*reason));
        QVERIFY(QFile::link(KernelMessages, "LEVEL.KVR"));
    } else if (becomes == "leased") {
        writeFile("LEVEL.KVR", "4\r\r\n");
        lease.emplace("LEVEL.KVR");
        if (!lease->held())
            QSKIP(CannotLease);
    }
#endif
    const Watchdog watchdog("the tooltip of " + becomes.toStdString(), std::chrono::seconds(5));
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
    writeFile("LEVEL.KVR", "4\r77\r\r\n");
    writeFile("PIPE.KVR", "4\r\r\n");
    Selection selection;
    QVERIFY(selection.show());
    QWidget *viewport = selection.files()->viewport();
    const QRect place = selection.files()->visualItemRect(selection.entry("LEVEL.KVR"));
    QHelpEvent rest(QEvent::ToolTip, place.center(), viewport->mapToGlobal(place.center()));
    QApplication::sendEvent(viewport, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    const std::optional<QImage> picture = pictureIn(QToolTip::text());
    QVERIFY(picture);
    checkPicture(*picture, {4, 77});
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    if (!thenPipe)
        return;

    // A pipe that appears under a listed name shows nothing and blocks nothing.
    QVERIFY(QFile::remove("PIPE.KVR"));
    QVERIFY(makeObstacle("fifo", "PIPE.KVR"));
    const QRect pipePlace = selection.files()->visualItemRect(selection.entry("PIPE.KVR"));
    const Watchdog watchdog("the tooltip of a pipe", std::chrono::seconds(5));
    QHelpEvent restOnPipe(QEvent::ToolTip, pipePlace.center(),
                          viewport->mapToGlobal(pipePlace.center()));
    QApplication::sendEvent(viewport, &restOnPipe);
    QTest::qWait(100);
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(tst_SelectionToolTip)
#include "tst_selectiontooltip.moc"
