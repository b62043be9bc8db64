/*
 * Runs a table of pixel values through the conversion, expecting 15 twips per pixel with fractions
 * floored.
 */
#include "twips.h"

#include <QTest>

class tst_Twips : public QObject
{
    Q_OBJECT

private slots:
    void pixelsToTwips_data();
    void pixelsToTwips();
};

void tst_Twips::pixelsToTwips_data()
{
    // Names and types here must match the QFETCH calls below.
    QTest::addColumn<qreal>("pixels");
    QTest::addColumn<int>("twips");

    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("whole pixel") << 8.0 << 120;
    QTest::newRow("rounds down") << 7.99 << 119;
    QTest::newRow("last pixel of the field") << 159.0 << 2385;
    QTest::newRow("first pixel past it") << 160.0 << 2400;
    // -0.5 * 15 is -7.5: flooring gives -8, truncation would give -7.
    QTest::newRow("negative rounds down") << -0.5 << -8;
}

void tst_Twips::pixelsToTwips()
{
    QFETCH(qreal, pixels);
    QFETCH(int, twips);
    QCOMPARE(ui::pixelsToTwips(pixels), twips);
}

QTEST_APPLESS_MAIN(tst_Twips)
#include "tst_twips.moc"
