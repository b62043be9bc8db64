// DATEN.DAT's writers: what each writes, and why one that fails did, with the old file kept.

#include "listfile.h"
#include "writeresult.h"
#include "levellistfile.h"
#include "obstacles.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <sstream>

// Makes the enum a type that QTest can hold in a table column. The macro specialises a Qt
// template, so it has to stand outside every namespace.
Q_DECLARE_METATYPE(files::WriteFailure)

using files::WriteFailure;

namespace {

// One name between the first record and ENDE, and one record after it, so the rewrite meets an old
// list with something on both sides of the names.
const QByteArray OwnList = "Spieler\rA.KVR\rENDE\rx\r\n";

/** What the rewrite makes of `old` with the chosen names, as the model streams it. */
QByteArray rewritten(const QByteArray &old, const std::vector<std::string> &chosen)
{
    // The expected bytes come from the model itself, so the rows check that the writer brings
    // exactly those bytes to disk, not that the model's format is right.
    std::istringstream in(old.toStdString());
    std::ostringstream out;
    // Without a result there is nothing to compare with, so the whole run ends here and not just
    // one row.
    if (!model::streamRewrite(in, chosen, out))
        qFatal("the model rewrites no such list");
    return QByteArray::fromStdString(out.str());
}

} // namespace

// Each row pairs a writer with a state of DATEN.DAT and gives the failure expected and the bytes
// that must be there afterwards. QTest calls init() and cleanup() around every row, so no row sees
// the file of another.
class tst_ListFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writes_data();
    void writes();

private:
    std::unique_ptr<testsupport::CurrentFolder> mFolder;
};

void tst_ListFile::init()
{
    mFolder = std::make_unique<testsupport::CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_ListFile::cleanup()
{
    // If this were left to the assignment in init(), the new folder would be constructed before
    // the old one was destroyed.
    mFolder.reset();
}

void tst_ListFile::writes_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<WriteFailure>("failure");
    QTest::addColumn<QByteArray>("after"); // null: no file of that name

    const std::vector<std::string> chosen {"B.KVR", "C.KVR"};
    const QByteArray recreated = QByteArray::fromStdString(model::recreateBytes(chosen));
    const QByteArray factory = QByteArray::fromStdString(model::factoryBytes());

    QTest::newRow("rewrite") << "rewrite"
                             << "list" << WriteFailure::None << rewritten(OwnList, chosen);
    // The old list is the source of the new one: without it the rewrite has nothing to write.
    QTest::newRow("rewrite, no file") << "rewrite"
                                      << "missing" << WriteFailure::SourceFailed << QByteArray();
    // An empty but non-null array: the file must still exist with zero bytes. QByteArray() would
    // say that there is no file.
    QTest::newRow("rewrite, empty file") << "rewrite"
                                         << "empty" << WriteFailure::SourceFailed << QByteArray("");
    QTest::newRow("rewrite, no ENDE")
            << "rewrite"
            << "no ENDE" << WriteFailure::SourceFailed << QByteArray("Spieler\rA.KVR\r\n");
    QTest::newRow("rewrite, folder in the way")
            << "rewrite"
            << "folder" << WriteFailure::SourceFailed << QByteArray();
    QTest::newRow("recreate") << "recreate"
                              << "list" << WriteFailure::None << recreated;
    QTest::newRow("recreate, no file") << "recreate"
                                       << "missing" << WriteFailure::None << recreated;
    // Recreating takes nothing from the old list, so the folder only counts as an obstacle to
    // writing. The rewrite, which needs the old list first, reports the same folder as
    // SourceFailed.
    QTest::newRow("recreate, folder in the way")
            << "recreate"
            << "folder" << WriteFailure::Folder << QByteArray();
    QTest::newRow("factory") << "factory"
                             << "list" << WriteFailure::None << factory;
    QTest::newRow("factory, folder in the way") << "factory"
                                                << "folder" << WriteFailure::Folder << QByteArray();
#ifdef Q_OS_UNIX
    // The old list could be read, but not replaced: the reason is the replacement's own.
    QTest::newRow("rewrite, read-only")
            << "rewrite"
            << "read-only" << WriteFailure::ReadOnlyFile << QByteArray("kept");
    QTest::newRow("factory, read-only")
            << "factory"
            << "read-only" << WriteFailure::ReadOnlyFile << QByteArray("kept");
#endif
}

void tst_ListFile::writes()
{
    QFETCH(QString, writer);
    QFETCH(QString, situation);
    QFETCH(WriteFailure, failure);
    QFETCH(QByteArray, after);

    const QString name = QStringLiteral("DATEN.DAT");
#ifdef Q_OS_UNIX
    // A read-only file stops root too while this lives.
    testsupport::ObeyFilePermissions permissions;
#endif
    // "missing" has no branch, so nothing is made for it. A folder that cannot be made fails the
    // row, while a read-only file that cannot be made only skips it.
    if (situation == "list")
        QVERIFY(testsupport::writeFile(name, OwnList));
    else if (situation == "empty")
        QVERIFY(testsupport::writeFile(name, ""));
    else if (situation == "no ENDE")
        QVERIFY(testsupport::writeFile(name, "Spieler\rA.KVR\r\n"));
    else if (situation == "folder" && !testsupport::makeObstacle(situation, name))
        QFAIL("no folder could be made");
    else if (situation == "read-only" && !testsupport::makeObstacle(situation, name))
        QSKIP(testsupport::CannotMakeObstacle);

    // Must be the same names as in writes_data(), where the expected bytes were made from them.
    const std::vector<std::string> chosen {"B.KVR", "C.KVR"};
    // Any name but the first two runs the factory writer, so a new writer needs a branch of its
    // own here.
    const files::WriteResult written = writer == "rewrite" ? levellist::WriteRewrite(chosen)
            : writer == "recreate"                         ? levellist::WriteRecreate(chosen)
                                                           : levellist::WriteFactory();
    QCOMPARE(written.failure(), failure);
    QCOMPARE(bool(written), failure == WriteFailure::None);
    // The name belongs to a folder here, so the file inside it is read instead: it must have
    // survived the attempt.
    if (situation == "folder") {
        QCOMPARE(testsupport::contentsOf("DATEN.DAT/kept"), QByteArray("kept"));
    } else {
        // Existence is checked apart from the contents because a null and an empty QByteArray
        // compare equal.
        QCOMPARE(QFile::exists(name), !after.isNull());
        QCOMPARE(testsupport::contentsOf(name), after);
    }
    // Nothing else is left beside it.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QFile::exists(name) ? QStringList {name} : QStringList());
}

// No application object is created; these tests work on files alone.
QTEST_APPLESS_MAIN(tst_ListFile)

#include "tst_listfile.moc"
