/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions. A table of byte
 * and text pairs goes through fromWindows1252 and back through toWindows1252, and a sweep over all
 * 256 byte values shows the mapping to be one to one. Where the system has a codec of its own, the
 * decoder is compared with it byte by byte. A second table covers texts with and without a
 * Windows-1252 form; for the latter the encoder must return an empty optional.
 */
#include "windows1252.h"

#include "systemcodec.h"

#include <QTest>

#include <set>

class tst_Windows1252 : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void everyByteRoundTrips();
    void agreesWithSystemCodec();
    void encodes_data();
    void encodes();
};

void tst_Windows1252::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("raum1.kvr") << QString("raum1.kvr");
    // The explicit length keeps what follows the NUL; without it the array would end after "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QString(QChar(u'a')) + QChar(0) + QChar(u'b');
    QTest::newRow("umlauts and sharp s")
            << QByteArray("\xc4\xd6\xdc\xe4\xf6\xfc\xdf") << QString::fromUtf8("ÄÖÜäöüß");
    QTest::newRow("euro sign") << QByteArray("\x80") << QString(QChar(0x20AC));
    QTest::newRow("S caron") << QByteArray("\x8a") << QString(QChar(0x0160));
    QTest::newRow("quotes") << QByteArray("\x84\x93\x94") << QString::fromUtf8("„“”");
    QTest::newRow("Y diaeresis") << QByteArray("\x9f") << QString(QChar(0x0178));
    // Windows-1252 assigns these five bytes no character, so each becomes the code point of the
    // same number and can still be encoded back.
    QTest::newRow("undefined bytes pass through")
            << QByteArray("\x81\x8d\x8f\x90\x9d")
            << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
    QTest::newRow("no-break space and y diaeresis")
            << QByteArray("\xa0\xff") << QString(QChar(0xA0)) + QChar(0xFF);
}

void tst_Windows1252::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(levellist::fromWindows1252(bytes.toStdString()), text);
    // The optional is dereferenced unchecked, so each row of this table must be encodable; texts
    // that are not belong in encodes_data.
    QCOMPARE(QByteArray::fromStdString(*levellist::toWindows1252(text)), bytes);
}

void tst_Windows1252::everyByteRoundTrips()
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    const QString text = levellist::fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    const std::set<char16_t> characters(text.utf16(), text.utf16() + text.size());
    QCOMPARE(characters.size(), std::size_t(256)); // no two bytes share a character
    QCOMPARE(QByteArray::fromStdString(*levellist::toWindows1252(text)),
             QByteArray::fromStdString(all));
}

void tst_Windows1252::agreesWithSystemCodec()
{
    if (!systemWindows1252("a"))
        QSKIP("this system has no Windows-1252 codec to compare with");
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        QCOMPARE(levellist::fromWindows1252(one.toStdString()), systemWindows1252(one));
    }
}

void tst_Windows1252::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encodable");

    QTest::newRow("German file name") << QString::fromUtf8("Räume Übung ß.KVR") << true;
    QTest::newRow("euro sign") << QString::fromUtf8("€.KVR") << true;
    QTest::newRow("Polish l") << QString::fromUtf8("Łódź.KVR") << false;
    QTest::newRow("Cyrillic") << QString::fromUtf8("уровень.KVR") << false;
    QTest::newRow("beyond U+FFFF") << QString::fromUtf8("😀.KVR") << false;
    // Byte 0x80 decodes to U+20AC, so writing U+0080 as 0x80 would read back as a different
    // character. U+0081 differs: its byte is unassigned and passes through.
    QTest::newRow("U+0080, whose byte is the euro sign") << QString(QChar(0x80)) << false;
    QTest::newRow("replacement character of a broken name") << QString(QChar(0xFFFD)) << false;
}

void tst_Windows1252::encodes()
{
    QFETCH(QString, text);
    QFETCH(bool, encodable);
    const std::optional<std::string> bytes = levellist::toWindows1252(text);
    QCOMPARE(bytes.has_value(), encodable);
    if (bytes)
        QCOMPARE(levellist::fromWindows1252(*bytes), text);
}

QTEST_APPLESS_MAIN(tst_Windows1252)
#include "tst_windows1252.moc"
