/*
 * Tests the reading, rewriting and creating of a list file: a name line, level names up to a
 * record ENDE, then a trailer of further records. Reading returns just the names between the first
 * record and ENDE; rewriting replaces those names and keeps the name line and the trailer. Helpers
 * convert between the model's types and byte arrays, so tables can state whole files as bytes.
 * Several tests feed the output of one function to another, which shows how the trailer changes
 * when a file is rewritten again and again.
 */
#include "levellistfile.h"

#include "failingbuffer.h"
#include "testfiles.h"

#include <QDir>
#include <QTest>

#include <sstream>
#include <string>

namespace {

using Records = QList<QByteArray>;
using testsupport::contentsOf;
using testsupport::Factory;

// As a trailer these are ten records of 11 bytes, each ended by CR LF.
const QByteArray TenEmptySlots = "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
                                 "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
                                 "---LEER---0\r\n---LEER---0\r\n";

Records factoryNames()
{
    Records names;
    for (int i = 1; i <= 16; ++i)
        names << "raum" + QByteArray::number(i) + ".kvr";
    return names;
}

Records repeated(const QByteArray &record, int times)
{
    Records records;
    for (int i = 0; i < times; ++i)
        records << record;
    return records;
}

// Sizes are passed along so that NULs inside a record survive, and the bytes are copied, so the
// result does not depend on the list's lifetime.
Records toRecords(const model::RecordList &list)
{
    Records records;
    for (const std::string_view record : list)
        records << QByteArray(record.data(), qsizetype(record.size()));
    return records;
}

model::RecordList toRecordList(const Records &records)
{
    model::RecordList list;
    for (const QByteArray &record : records)
        list.append(record.toStdString());
    return list;
}

std::vector<std::string> toNames(const Records &records)
{
    std::vector<std::string> names;
    for (const QByteArray &record : records)
        names.push_back(record.toStdString());
    return names;
}

/** A literal's bytes, NULs included. */
template<std::size_t N>
QByteArray raw(const char (&bytes)[N])
{
    // N counts the literal's closing NUL, which is left out; NULs written inside the literal stay.
    return QByteArray(bytes, qsizetype(N - 1));
}

QByteArray q(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes);
}

// The result is empty when the file cannot be read as a list, which differs from a list without
// names.
std::optional<model::RecordList> readNames(const QByteArray &file)
{
    std::istringstream in(file.toStdString());
    return model::ReadLevelNames(in);
}

// A successful rewrite contains CRs, so this text cannot be mistaken for one.
const QByteArray NoRewrite = "(no rewrite)";

/** The rewrite of `file` with these picks, or NoRewrite when the rewrite fails. */
QByteArray rewriteOf(const QByteArray &file, const Records &chosen)
{
    std::istringstream in(file.toStdString());
    std::ostringstream out;
    // A failed rewrite may already have written something to `out`; that part is dropped and only
    // the failure is reported.
    if (!model::WriteRewrite(in, toNames(chosen), out))
        return NoRewrite;
    return q(out.str());
}

} // namespace

class tst_LevelListFile : public QObject
{
    Q_OBJECT

private slots:
    void recordList();
    void readLevelNames_data();
    void readLevelNames();
    void rewrite_data();
    void rewrite();
    void crLfSplitAcrossChunks();
    void manyTrailerRecords();
    void readErrorFailsReaders();

    void factoryBytes();
    void rewriteBytes_data();
    void rewriteBytes();
    void recreateBytes_data();
    void recreateBytes();
    void rewriteOfFactoryFile();
    void eachRewriteAddsOneEmptyRecord();
    void recreatedFileReadsBack();

    void storableNames_data();
    void storableNames();
    void examples();
};

void tst_LevelListFile::recordList()
{
    model::RecordList list;
    QVERIFY(list.empty());
    QCOMPARE(list.begin(), list.end());
    list.append("a");
    // An empty record is a record like any other: it counts in size() and has its own line end in
    // bytes().
    list.append("");
    list.append(std::string("x\0y", 3));
    QCOMPARE(list.size(), std::size_t(3));
    QCOMPARE(toRecords(list), Records({"a", "", QByteArray("x\0y", 3)}));
    // The list keeps its records joined, each followed by CR LF: 3 bytes for "a", 2 for the empty
    // record and 5 for "x\0y".
    QCOMPARE(QByteArray(list.bytes().data(), qsizetype(list.bytes().size())),
             raw("a\r\n\r\nx\0y\r\n"));
    QVERIFY(list == toRecordList({"a", "", QByteArray("x\0y", 3)}));
    QVERIFY(!(list == toRecordList({"a", ""})));
}

void tst_LevelListFile::readLevelNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<Records>("names");

    QTest::newRow("factory file") << Factory << true << factoryNames();
    // A file must have a first record to be readable. Zero bytes have none, while a lone CR LF is
    // an empty first record and gives a list without names.
    QTest::newRow("zero bytes") << QByteArray() << false << Records();
    QTest::newRow("first record only") << QByteArray("NoName") << true << Records();
    QTest::newRow("first line only") << QByteArray("NoName\r\n") << true << Records();
    QTest::newRow("one empty line") << QByteArray("\r\n") << true << Records();
    // Nothing but ENDE stops the names, so without it even the trailer's placeholder records are
    // returned as names.
    QTest::newRow("no ENDE: all after the first")
            << QByteArray("NoName\ra.kvr\rb.kvr\r---LEER---0\r\n") << true
            << Records({"a.kvr", "b.kvr", "---LEER---0"});
    QTest::newRow("stops at ENDE") << QByteArray("N\ra\rENDE\rb\r") << true << Records({"a"});
    // The first record is taken as the name line whatever it says; the search for ENDE starts with
    // the second.
    QTest::newRow("first record ENDE is the name line")
            << QByteArray("ENDE\ra\rENDE\r") << true << Records({"a"});
    // Other case or a trailing space makes it an ordinary name, so the x after the exact ENDE is
    // the first thing left out.
    QTest::newRow("ENDE compared exactly") << QByteArray("N\rEnde\rende\rENDE \rENDE\rx") << true
                                           << Records({"Ende", "ende", "ENDE "});
    QTest::newRow("ENDE ended by the file") << QByteArray("N\ra\rENDE") << true << Records({"a"});
    QTest::newRow("comma ends a record")
            << QByteArray("N\ra,b\rENDE") << true << Records({"a", "b"});
    // After "N" come a CR, a comma and a CR LF, each ending a record with nothing in it.
    QTest::newRow("empty records") << QByteArray("N\r\r,\r\nENDE") << true << Records({"", "", ""});
    QTest::newRow("CR LF is one boundary")
            << QByteArray("N\r\na\r\n\r\nENDE") << true << Records({"a", ""});
    QTest::newRow("lone LF ends a record")
            << QByteArray("N\na\nb\r\nENDE\n") << true << Records({"a", "b"});
    // Only CR followed by LF counts as one line end. In the other order LF ends "N" and CR ends an
    // empty record.
    QTest::newRow("LF then CR are two boundaries")
            << QByteArray("N\n\ra\rENDE") << true << Records({"", "a"});
    QTest::newRow("spaces before a record skipped, after it kept")
            << QByteArray("N\r  a.kvr\r b c \rENDE") << true << Records({"a.kvr", "b c "});
    QTest::newRow("spaces only make an empty record")
            << QByteArray("N\r   \rENDE") << true << Records({""});
    // Skipped spaces are enough to begin a record, whereas a file that ends right after a line end
    // has no further record.
    QTest::newRow("spaces at the end make an empty record")
            << QByteArray("N\ra\r  ") << true << Records({"a", ""});
    QTest::newRow("tab is kept") << QByteArray("N\r\ta\rENDE") << true << Records({"\ta"});
    // Quotes do not group: the comma between them still splits the record, and a single quote mark
    // is a complete record.
    QTest::newRow("double quote is an ordinary byte")
            << QByteArray("N\r\"a,b\"\r\"\rENDE") << true << Records({"\"a", "b\"", "\""});
    QTest::newRow("NUL and high bytes kept") << raw("N\ra\0b\r\xe4\x80.kvr\rENDE") << true
                                             << Records({QByteArray("a\0b", 3), "\xe4\x80.kvr"});
}

void tst_LevelListFile::readLevelNames()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QFETCH(Records, names);

    const std::optional<model::RecordList> read = readNames(file);
    QCOMPARE(read.has_value(), readable);
    // `read` may be dereferenced only when it holds a list; for unreadable rows the names column
    // is not looked at.
    if (read)
        QCOMPARE(toRecords(*read), names);
}

// "readable" is stricter here than for reading names: a rewrite also needs an ENDE after the first
// record, because the trailer it must keep begins there.
void tst_LevelListFile::rewrite_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("nameLine");
    QTest::addColumn<Records>("trailer");

    QTest::newRow("factory file") << Factory << true << QByteArray("NoName")
                                  << repeated("---LEER---0", 10);
    QTest::newRow("zero bytes") << QByteArray() << false << QByteArray() << Records();
    QTest::newRow("first record only")
            << QByteArray("NoName\r\n") << false << QByteArray() << Records();
    // Reading names accepts such a file, but a rewrite refuses it, as it could not tell old names
    // from trailer.
    QTest::newRow("no ENDE") << QByteArray("NoName\ra.kvr\rb.kvr\r\n") << false << QByteArray()
                             << Records();
    QTest::newRow("ENDE as name line only")
            << QByteArray("ENDE\ra\r") << false << QByteArray() << Records();
    QTest::newRow("nothing after ENDE")
            << QByteArray("N\rENDE") << true << QByteArray("N") << Records();
    // The line end belongs to the ENDE record, so it does not start an empty trailer record.
    QTest::newRow("line end after ENDE")
            << QByteArray("N\ra\rENDE\r\n") << true << QByteArray("N") << Records();
    // The extra CR LF that a rewrite appends is read back as an empty trailer record and kept from
    // then on.
    QTest::newRow("written by a rewrite: empty record at the end")
            << QByteArray("NoName\ra.kvr\rENDE\r" + TenEmptySlots + "\r\n") << true
            << QByteArray("NoName") << repeated("---LEER---0", 10) + Records({""});
    QTest::newRow("trailer record with comma comes back as two")
            << QByteArray("N\rENDE\ra,b\r\n") << true << QByteArray("N") << Records({"a", "b"});
    // The comma ends the first record at x. The y counts as an old level name and is replaced with
    // the others.
    QTest::newRow("name line with comma: its second part is a level name")
            << QByteArray("x,y\rENDE\rt") << true << QByteArray("x") << Records({"t"});
    QTest::newRow("first ENDE ends the names")
            << QByteArray("N\rENDE\rENDE\r") << true << QByteArray("N") << Records({"ENDE"});
    // Spaces before a record are lost, while quotes, NULs and high bytes pass through. The old
    // name 0xff is not part of the result.
    QTest::newRow("bytes kept as read") << raw(" \"q\r\xff\rENDE\r  \"x\0\r") << true
                                        << QByteArray("\"q") << Records({QByteArray("\"x\0", 3)});
}

void tst_LevelListFile::rewrite()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QFETCH(QByteArray, nameLine);
    QFETCH(Records, trailer);

    // The kept first record, the picks, ENDE, each kept record with CR LF, and one more CR LF.
    QByteArray expected = nameLine + "\ra.kvr\rb.kvr\rENDE\r";
    for (const QByteArray &record : trailer)
        expected += record + "\r\n";
    expected += "\r\n";
    // For rows that are not readable the expected bytes built above are ignored, so their name
    // line and trailer can stay empty.
    QCOMPARE(rewriteOf(file, {"a.kvr", "b.kvr"}), readable ? expected : NoRewrite);
}

void tst_LevelListFile::crLfSplitAcrossChunks()
{
    // The reader streams in chunks of 64 KiB; here the CR is the last byte of the first chunk.
    QByteArray file = "N\r" + QByteArray(64 * 1024 - 3, 'x') + "\r";
    // 2 bytes for the name line, 65533 for the x's and 1 for the CR. The check keeps the CR on the
    // chunk's end should the text above be changed.
    QCOMPARE(file.size(), 64 * 1024);
    // The LF now opens the second chunk. A reader that forgot the CR before it would report an
    // empty record between the two names.
    file += "\ny\rENDE\r";
    QCOMPARE(toRecords(*readNames(file)), Records({QByteArray(64 * 1024 - 3, 'x'), "y"}));
    // The same in the trailer, which a rewrite copies piece by piece.
    QByteArray trailer = "N\rENDE\r" + QByteArray(64 * 1024 - 8, 'x') + "\r";
    // Here 7 bytes come before the x's, so 65528 of them and the CR fill the chunk.
    QCOMPARE(trailer.size(), 64 * 1024);
    trailer += "\ny";
    QCOMPARE(rewriteOf(trailer, {"a.kvr"}),
             "N\ra.kvr\rENDE\r" + QByteArray(64 * 1024 - 8, 'x') + "\r\ny\r\n\r\n");
}

void tst_LevelListFile::manyTrailerRecords()
{
    // 1.3 million bytes, about twenty chunks of 64 KiB, so records are cut by chunk ends at many
    // different places.
    const QByteArray records = QByteArray("---LEER---0\r\n").repeated(100000);
    const QByteArray file = "NoName\ra.kvr\rENDE\r" + records;
    QCOMPARE(rewriteOf(file, {"b.kvr"}), "NoName\rb.kvr\rENDE\r" + records + "\r\n");
    QCOMPARE(toRecords(*readNames(file)), Records({"a.kvr"}));
}

void tst_LevelListFile::readErrorFailsReaders()
{
    // Streams whose source fails after some bytes, as a file does on a disk error.
    testsupport::FailingBuffer forNames("NoName\ra.kvr\rb.kv");
    std::istream names(&forNames);
    // A partial list is not handed out: "b.kv" may be a cut name, and a caller could not tell the
    // list was short.
    QVERIFY(!model::ReadLevelNames(names));

    // The source fails in the trailer, when ENDE has been found and output may have begun. Callers
    // must therefore go by the return value, not by what is in the output.
    testsupport::FailingBuffer forRewrite("NoName\ra.kvr\rENDE\rt");
    std::istream old(&forRewrite);
    std::ostringstream out;
    QVERIFY(!model::WriteRewrite(old, {"c.kvr"}, out));
}

void tst_LevelListFile::factoryBytes()
{
    QCOMPARE(q(model::factoryBytes()), Factory);
    // The name line takes 8 bytes, raum1 to raum9 take 99, raum10 to raum16 take 84, ENDE takes 6
    // and the ten placeholders 130.
    QCOMPARE(model::factoryBytes().size(), std::size_t(327));
    // One line end each for the name line, 16 names, ENDE and 10 placeholders.
    QCOMPARE(Factory.count("\r\n"), 28);
}

void tst_LevelListFile::rewriteBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Records>("chosen");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("factory trailer, two picks")
            << Factory << Records({"a.kvr", "b.kvr"})
            << QByteArray("NoName\ra.kvr\rb.kvr\rENDE\r" + TenEmptySlots + "\r\n");
    // With no trailer only the closing CR LF follows the CR of ENDE. The pick's upper case is
    // written as given.
    QTest::newRow("no trailer") << QByteArray("N\rold.kvr\rENDE") << Records({"A.KVR"})
                                << QByteArray("N\rA.KVR\rENDE\r\r\n");
    // The name line and both trailer records are empty. They come back as CR LF twice, and the
    // rewrite adds the third.
    QTest::newRow("empty name line and records") << QByteArray("\rENDE\r\r\n\r\n") << Records({"x"})
                                                 << QByteArray("\rx\rENDE\r\r\n\r\n\r\n");
    // Picks are written in order and duplicates are kept. The trailer record "t" had no line end
    // in the file and gets one.
    QTest::newRow("same name three times")
            << QByteArray("NoName\rENDE\rt") << Records({"R.KVR", "R.KVR", "R.KVR"})
            << QByteArray("NoName\rR.KVR\rR.KVR\rR.KVR\rENDE\rt\r\n\r\n");
    QTest::newRow("bytes written as kept") << raw("\"N\rENDE\r\0\"") << Records({"\xe4.KVR"})
                                           << raw("\"N\r\xe4.KVR\rENDE\r\0\"\r\n\r\n");
    QTest::newRow("a long first record and trailer record, copied through")
            << "N" + QByteArray(200000, 'n') + "\rENDE\r" + QByteArray(300000, 't')
            << Records({"a.kvr"})
            << "N" + QByteArray(200000, 'n') + "\ra.kvr\rENDE\r" + QByteArray(300000, 't')
                    + "\r\n\r\n";
    // The old name is longer than three chunks and must be skipped to its end. ENDEX begins like
    // the end mark but is a name, so the trailer starts only after the real ENDE.
    QTest::newRow("a long old level name, dropped")
            << "N\r" + QByteArray(200000, 'l') + "\rENDEX\rENDE\rt" << Records({"a.kvr"})
            << QByteArray("N\ra.kvr\rENDE\rt\r\n\r\n");
}

void tst_LevelListFile::rewriteBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(Records, chosen);
    QFETCH(QByteArray, bytes);

    QCOMPARE(rewriteOf(file, chosen), bytes);
}

void tst_LevelListFile::recreateBytes_data()
{
    QTest::addColumn<Records>("chosen");
    QTest::addColumn<QByteArray>("bytes");

    // A recreated file separates the placeholders with lone CRs, unlike the CR LF of the factory
    // file, and ends with CR, CR LF.
    const QByteArray tail = "ENDE"
                            "\r---LEER---0\r---LEER---0\r---LEER---0\r---LEER---0\r---LEER---0"
                            "\r---LEER---0\r---LEER---0\r---LEER---0\r---LEER---0\r---LEER---0"
                            "\r\r\n";
    QTest::newRow("two picks") << Records({"a.kvr", "b.kvr"})
                               << QByteArray("NoName\ra.kvr\rb.kvr\r" + tail);
    QTest::newRow("one pick") << Records({"RAUM1.KVR"}) << QByteArray("NoName\rRAUM1.KVR\r" + tail);
}

void tst_LevelListFile::recreateBytes()
{
    QFETCH(Records, chosen);
    QFETCH(QByteArray, bytes);
    QCOMPARE(q(model::recreateBytes(toNames(chosen))), bytes);
}

void tst_LevelListFile::rewriteOfFactoryFile()
{
    const QByteArray written = rewriteOf(q(model::factoryBytes()), {"a.kvr", "b.kvr"});
    QCOMPARE(written, QByteArray("NoName\ra.kvr\rb.kvr\rENDE\r" + TenEmptySlots + "\r\n"));
    // The picks are separated by lone CRs and the trailer by CR LF; the reader has to accept both
    // in one file.
    QCOMPARE(toRecords(*readNames(written)), Records({"a.kvr", "b.kvr"}));
    // Read back, the rewritten trailer is the ten records and one empty one.
    QCOMPARE(rewriteOf(written, {"c.kvr"}),
             QByteArray("NoName\rc.kvr\rENDE\r" + TenEmptySlots + "\r\n\r\n"));
}

void tst_LevelListFile::eachRewriteAddsOneEmptyRecord()
{
    QByteArray file = "Spieler 1\rx.kvr\rENDE\rp,q\r\n";
    for (int round = 1; round <= 3; ++round) {
        // The output becomes the next input. Round 1 splits "p,q" and adds one empty record, and
        // rounds 2 and 3 add one more each, which gives the three CR LFs at the end.
        file = rewriteOf(file, {"c.kvr"});
        // Stops at once on failure, since the marker text would otherwise be passed on as if it
        // were a file.
        QVERIFY(file != NoRewrite);
    }
    // The kept record with a comma came back as two; each rewrite added one empty record.
    QCOMPARE(file, QByteArray("Spieler 1\rc.kvr\rENDE\rp\r\nq\r\n\r\n\r\n\r\n"));
}

void tst_LevelListFile::recreatedFileReadsBack()
{
    const QByteArray recreated = q(model::recreateBytes({"a.kvr", "b.kvr"}));
    QCOMPARE(toRecords(*readNames(recreated)), Records({"a.kvr", "b.kvr"}));
    // The CR and CR LF at the end of a recreated file read as ten placeholders and one empty
    // record. The rewrite turns them into CR LF lines and adds its own, hence two at the end.
    QCOMPARE(rewriteOf(recreated, {"c.kvr"}),
             QByteArray("NoName\rc.kvr\rENDE\r" + TenEmptySlots + "\r\n\r\n"));
}

// A name is storable if the reader would give it back unchanged as one record. Separators would
// split it, a leading space would be skipped, and ENDE would end the list.
void tst_LevelListFile::storableNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("storable");

    QTest::newRow("plain") << QByteArray("RAUM1.KVR") << true;
    QTest::newRow("space inside") << QByteArray("mein raum.KVR") << true;
    QTest::newRow("umlaut byte") << QByteArray("R\xe4um.KVR") << true;
    QTest::newRow("double quote") << QByteArray("\"q.KVR") << true;
    QTest::newRow("comma") << QByteArray("a,b.KVR") << false;
    QTest::newRow("CR") << QByteArray("a\rb.KVR") << false;
    QTest::newRow("LF") << QByteArray("a\nb.KVR") << false;
    QTest::newRow("leading space") << QByteArray(" a.KVR") << false;
    QTest::newRow("ENDE") << QByteArray("ENDE") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_LevelListFile::storableNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, storable);
    QCOMPARE(model::isStorableName(name.toStdString()), storable);
    if (storable) {
        // What is storable comes back as the one name it was.
        QCOMPARE(toRecords(*readNames(q(model::recreateBytes({name.toStdString()})))),
                 Records({name}));
    }
}

void tst_LevelListFile::examples()
{
    // The directory comes from a macro set by the build, which must be a string literal for
    // QStringLiteral to accept it.
    const QDir examples(QStringLiteral(ZIZORAVIR_EXAMPLES_DIR));
    QCOMPARE(contentsOf(examples.filePath("DATEN.DAT")), Factory);

    // The case-sensitive filter takes only the extension in capitals; the check in the loop asks
    // the same of the whole name.
    const QStringList levels = examples.entryList({"*.KVR"}, QDir::Files | QDir::CaseSensitive);
    // Without this a missing or empty directory would give no names, and the loop below would pass
    // without checking anything.
    QVERIFY(levels.size() >= 3);
    for (const QString &name : levels) {
        QCOMPARE(name, name.toUpper());
        const QByteArray bytes = contentsOf(examples.filePath(name));
        QVERIFY2(bytes.endsWith("\r\n"), qPrintable(name));
        // Each wall cell in ascending order followed by a lone CR; the start cells stay free.
        const QList<QByteArray> items = bytes.chopped(2).split('\r');
        QVERIFY2(items.size() > 20, qPrintable(name));
        // Starting at 3 makes the first number at least 4, which rules out walls on the start
        // cells.
        int previous = 3;
        // The last item is left out because it is the empty rest after the final CR: "4\r21\r"
        // splits into "4", "21" and "".
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            bool number = false;
            const int cell = items[i].toInt(&number);
            // toInt() alone would also take "004" or "+4"; comparing with the number written out
            // again demands the plain form.
            QVERIFY2(number && QByteArray::number(cell) == items[i] && cell > previous
                             && cell <= 400,
                     qPrintable(name + ": " + items[i]));
            previous = cell;
        }
        // An item that is not empty here would mean the last number lacks its own CR before the
        // closing CR LF.
        QVERIFY2(items.constLast().isEmpty(), qPrintable(name));
    }
}

QTEST_APPLESS_MAIN(tst_LevelListFile)
#include "tst_levellistfile.moc"
