/*
 * Checks two questions about a path given as text: whether its last part is a name Windows takes
 * for a device, and whether it names a stream inside a file. Each _data function fills a table,
 * and Qt Test runs the function of the same name once per row, so a new case needs only a new row
 * with its expected answer. No file is made for any row.
 */
#include "devicenames.h"

#include <QTest>

/** The names Windows takes for devices, wherever they stand, and their near misses. */
class tst_DeviceNames : public QObject
{
    Q_OBJECT

private slots:
    void devices_data();
    void devices();
    void streams_data();
    void streams();
};

void tst_DeviceNames::devices_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("device");

    const char *const devices[] = {"CON",  "PRN",  "AUX",  "NUL",    "COM1",
                                   "COM9", "LPT1", "LPT9", "CONIN$", "CONOUT$"};
    // Case and extension must not matter: "COM1" is tried as it stands and as "com1.kvr".
    for (const char *device : devices) {
        QTest::addRow("%s", device) << QString::fromLatin1(device) << true;
        QTest::addRow("%s lower case with an extension", device)
                << QString::fromLatin1(device).toLower() + ".kvr" << true;
    }
    QTest::newRow("in a folder") << "C:\\Kavro\\NUL.KVR" << true;
    QTest::newRow("in a folder, forward slashes") << "/work/levels/Com1.DAT" << true;
    QTest::newRow("two extensions") << "aux.tar.gz" << true;
    // Cut at its first dot this leaves "nul " with a space, which matches only once trailing
    // spaces are dropped.
    QTest::newRow("trailing spaces and dots") << "nul ..KVR" << true;
    QTest::newRow("trailing dot") << "CON." << true;
    QTest::newRow("with a stream") << "LPT1:stream" << true;
    // Here the colon ends the drive, while in "LPT1:stream" it ends the device name.
    QTest::newRow("drive relative") << "C:NUL" << true;
    // Windows-1252's superscript digits name the same ports.
    for (const char16_t digit : {u'\u00B9', u'\u00B2', u'\u00B3'}) {
        for (const QString &port : {QStringLiteral("COM"), QStringLiteral("lpt")}) {
            const QString name = port + QChar(digit);
            QTest::addRow("%s", qUtf8Printable(name)) << name << true;
            QTest::addRow("%s.KVR in a folder", qUtf8Printable(name))
                    << "C:\\Kavro\\" + name + ".KVR" << true;
        }
    }

    QTest::newRow("longer name") << "CONSOLE.KVR" << false;
    QTest::newRow("prefix of a level") << "NULL.KVR" << false;
    QTest::newRow("COM0") << "COM0" << false;
    // Comparing only the first four characters would take this for LPT1.
    QTest::newRow("LPT10") << "LPT10.KVR" << false;
    // Windows-1252 has no superscript four or zero, so accepting any superscript digit would be
    // too much.
    QTest::newRow("COM superscript four") << QStringLiteral("COM\u2074") << false;
    QTest::newRow("COM superscript zero") << QStringLiteral("COM\u2070.KVR") << false;
    // Only the last part of the path counts, so a device name further up is no match.
    QTest::newRow("device name as a folder") << "C:\\NUL\\RAUM1.KVR" << false;
    QTest::newRow("leading space") << " NUL" << false;
    QTest::newRow("a level") << "RAUM1.KVR" << false;
    QTest::newRow("DATEN.DAT") << "DATEN.DAT" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_DeviceNames::devices()
{
    QFETCH(QString, path);
    QFETCH(bool, device);
    QCOMPARE(files::isWindowsDeviceName(path), device);
}

void tst_DeviceNames::streams_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("stream");

    QTest::newRow("stream of a level") << "A.KVR:x" << true;
    // The ending .KVR belongs to the stream and the file is A.txt, so looking at the ending alone
    // would be misled.
    QTest::newRow("stream that looks like a level") << "A.txt:x.KVR" << true;
    QTest::newRow("stream with its type") << "A.KVR::$DATA" << true;
    QTest::newRow("in a folder") << "C:\\Kavro\\A.KVR:x" << true;
    // The prefix moves the drive's colon from index 1 to index 5; it must still not count as the
    // start of a stream, as the long full name below shows.
    QTest::newRow("long name") << "\\\\?\\C:\\Kavro\\A.KVR:x" << true;
    // Of the two colons the first belongs to the drive and only the second starts a stream.
    QTest::newRow("drive relative stream") << "C:A.KVR:x" << true;

    QTest::newRow("a level") << "A.KVR" << false;
    QTest::newRow("full name") << "C:\\Kavro\\A.KVR" << false;
    QTest::newRow("long full name") << "\\\\?\\C:\\Kavro\\A.KVR" << false;
    QTest::newRow("drive relative") << "C:A.KVR" << false;
    QTest::newRow("forward slashes") << "C:/Kavro/A.KVR" << false;
    QTest::newRow("a Unix folder with a colon") << "/work/a:b/A.KVR" << false;
}

void tst_DeviceNames::streams()
{
    QFETCH(QString, path);
    QFETCH(bool, stream);
    QCOMPARE(files::namesFileStream(path), stream);
}

QTEST_APPLESS_MAIN(tst_DeviceNames)
#include "tst_devicenames.moc"
