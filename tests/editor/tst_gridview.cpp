#include "gridview.h"
#include "leveldocument.h"

#include <QPaintEvent>
#include <QTest>

using editor::cellAtTwips;

namespace {

/** Records the region of every paint event the watched widget receives. */
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, which still paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

} // namespace

class tst_GridView : public QObject
{
    Q_OBJECT

private slots:
    void cellAtTwips_data();
    void cellAtTwips();
    void geometry();
    void paintsCellsWithSharedOutlines();
    void changesRepaintTheirCells_data();
    void changesRepaintTheirCells();
};

// Cells are numbered from 1 along each row, 120 twips apart: y / 120 * 20 + x / 120 + 1. For
// (2399, 2399) that is 19 * 20 + 19 + 1 = 400.
void tst_GridView::cellAtTwips_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("cell"); // 0: outside the field

    QTest::newRow("origin") << 0 << 0 << 1;
    QTest::newRow("right edge of cell 1") << 119 << 0 << 1;
    QTest::newRow("left edge of cell 2") << 120 << 0 << 2;
    QTest::newRow("right and bottom edge of cell 3") << 359 << 119 << 3;
    QTest::newRow("left edge of cell 4") << 360 << 0 << 4;
    QTest::newRow("top edge of row 2") << 0 << 120 << 21;
    QTest::newRow("last twip of the field") << 2399 << 2399 << 400;
    QTest::newRow("strip right of the field") << 2400 << 0 << 0;
    QTest::newRow("right of the buttons") << 2415 << 2500 << 0;
    QTest::newRow("below the field") << 0 << 2400 << 0;
    QTest::newRow("far outside") << 100000 << 100000 << 0;
    // Integer division turns -1 / 120 into 0, which would give cell 1, so negative positions need
    // a check of their own.
    QTest::newRow("left of the window") << -1 << 0 << 0;
    QTest::newRow("above the window") << 0 << -1 << 0;
}

void tst_GridView::cellAtTwips()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, cell);
    QCOMPARE(editor::cellAtTwips(x, y).value_or(0), cell);
}

void tst_GridView::geometry()
{
    // 135 twips wide cells on a 120 twip pitch: 9 x 9 pixels, 8 apart.
    QCOMPARE(editor::cellRect(1, 1), QRect(0, 0, 9, 9));
    QCOMPARE(editor::cellRect(1, 2), QRect(8, 0, 9, 9));
    QCOMPARE(editor::cellRect(3, 5), QRect(32, 16, 9, 9));
    QCOMPARE(editor::cellRect(20, 20), QRect(152, 152, 9, 9));
    const document::LevelDocument level;
    editor::GridView view(level);
    QCOMPARE(view.size(), QSize(161, 161));
    QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_GridView::paintsCellsWithSharedOutlines()
{
    // One wall at (2, 2); the start cells (1, 1) to (1, 3) are green whatever the grid says.
    document::LevelDocument level;
    level.setWall(model::cellAt(2, 2), true);
    editor::GridView view(level);
    view.BuildCells();
    const QImage image = view.grab().toImage();

    const QRgb grey = qRgb(192, 192, 192);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    // Outlines: every eighth pixel, shared by neighbours, up to the field's last pixel (160).
    for (int i : {0, 8, 16, 152, 160}) {
        QCOMPARE(image.pixel(i, 4), black);
        QCOMPARE(image.pixel(4, i), black);
    }
    QCOMPARE(image.pixel(1, 1), green);
    QCOMPARE(image.pixel(7, 7), green);
    QCOMPARE(image.pixel(9, 9), black); // the wall at (2, 2) is filled black
    QCOMPARE(image.pixel(15, 15), black);
    QCOMPARE(image.pixel(17, 9), grey);
    QCOMPARE(image.pixel(159, 159), grey);
}

void tst_GridView::changesRepaintTheirCells_data()
{
    QTest::addColumn<int>("wall");     // the cell the change makes a wall; 0: none
    QTest::addColumn<bool>("inverts"); // the change inverts the whole field
    QTest::addColumn<bool>("whole");   // the whole field is repainted

    QTest::newRow("one cell") << model::cellAt(5, 7) << false << false;
    QTest::newRow("the whole field") << 0 << true << true;
}

void tst_GridView::changesRepaintTheirCells()
{
    QFETCH(int, wall);
    QFETCH(bool, inverts);
    QFETCH(bool, whole);

    document::LevelDocument level;
    editor::GridView view(level);
    view.BuildCells();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The view follows the document by itself: nobody calls PaintCell or RedrawGrid.
    PaintRecorder recorder;
    view.installEventFilter(&recorder);
    if (wall)
        level.setWall(wall, true);
    if (inverts)
        level.InvertAll();
    QTRY_VERIFY(recorder.paints > 0);
    QCOMPARE(recorder.painted,
             whole ? QRegion(view.rect())
                   : QRegion(editor::cellRect(model::RowOf(wall), model::ColumnOf(wall))));
    QCOMPARE(view.cellColour(5, 7), QColor(Qt::black));
}

QTEST_MAIN(tst_GridView)
#include "tst_gridview.moc"
