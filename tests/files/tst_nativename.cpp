// The name the files layer takes, and what it tells about a name: whether anything has it, and
// whether it is a socket of the user's own.

#include "inputfile.h"
#include "nameinfo.h"
#include "nativename.h"
#include "outputfile.h"
#include "readlimits.h"
#include "replacefile.h"
#include "obstacles.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "nativefolder.h"

#include <unistd.h>
#endif

Q_DECLARE_METATYPE(files::WriteFailure)

class tst_NativeName : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsTheName_data();
    void keepsTheName();
    void nulNamesNoFile_data();
    void nulNamesNoFile();
    void lookedAt_data();
    void lookedAt();
#ifdef Q_OS_UNIX
    void fromSystemKeepsTheBytes();
    void isOwnSocket_data();
    void isOwnSocket();
#endif

private:
    // Gives a full path inside the current row's folder, so it may be called only between init()
    // and cleanup().
    QString pathOf(const QString &name) const
    {
        return QDir(mDir->path()).filePath(name);
    }

    std::unique_ptr<QTemporaryDir> mDir;
};

// Qt Test calls this before each data row, not once per test function. Every row so starts in an
// empty folder, which the comparisons of whole folder listings below rely on.
void tst_NativeName::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

// Destroying the QTemporaryDir removes the folder with whatever the row left in it.
void tst_NativeName::cleanup()
{
    mDir.reset();
}

void tst_NativeName::keepsTheName_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "RAUM1.KVR";
    QTest::newRow("umlauts") << "RÄUMÖ€ß.KVR";
    // U+1F600 takes four bytes in UTF-8 and a surrogate pair in a QString, so a conversion that
    // works on single 16-bit units would break it.
    QTest::newRow("outside the BMP") << QString::fromUtf8("R\xf0\x9f\x98\x80.KVR");
    // Trimming the name, or the part before its dot, would give another file.
    QTest::newRow("spaces") << " R A .KVR";
}

// Takes a name from text to its native form and back, then through the disk: written by
// replaceFile(), found by Qt under the same text, and read again by InputFile.
void tst_NativeName::keepsTheName()
{
    QFETCH(QString, name);

    const files::NativeName native(pathOf(name));
    QCOMPARE(native.toString(), pathOf(name));
    QVERIFY(!native.isEmpty());
    QVERIFY(!native.holdsNul());
    QVERIFY(files::NativeName().isEmpty());

    // The file written by that name is the one Qt finds by it, and the one read by it.
    QVERIFY(files::replaceFile(native, "this file").succeeded());
    QCOMPARE(testsupport::contentsOf(pathOf(name)), QByteArray("this file"));
    // Hidden files are listed too, so a temporary file left behind by the save fails the test as
    // much as a changed name does.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
    files::InputFile file(native, 100);
    QCOMPARE(file.state(), files::InputFile::State::Open);
    // Stream buffer iterators hand over every byte; reading with >> would stop at the space in
    // "this file".
    QCOMPARE(std::string(std::istreambuf_iterator<char>(file), {}), std::string("this file"));
}

void tst_NativeName::nulNamesNoFile_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("shorterExists");

    // Each use runs twice because cutting the name at its NUL shows in different ways: with A.KVR
    // free a writer would create it, and with A.KVR there it would be read, overwritten or
    // reported as taken.
    for (const char *use : {"read", "replace", "output", "taken"}) {
        QTest::addRow("%s, the shorter name free", use) << use << false;
        QTest::addRow("%s, the shorter name a file", use) << use << true;
    }
}

void tst_NativeName::nulNamesNoFile()
{
    QFETCH(QString, use);
    QFETCH(bool, shorterExists);

    // Up to its NUL the name is that of A.KVR, which no use may reach.
    const QString shorter = pathOf("A.KVR");
    // A QString keeps its length apart from its characters, so this name has all 11 of them, NUL
    // included. A system call that takes a C string would see only the first five, "A.KVR".
    const files::NativeName name(shorter + QChar(u'\0') + QStringLiteral("B.KVR"));
    QVERIFY(name.holdsNul());
    QVERIFY(!name.isEmpty());
    if (shorterExists)
        QVERIFY(testsupport::writeFile(shorter, "kept"));
    // Taken after A.KVR is set up and before the name is used, so that any file a use adds or
    // removes, hidden or not, shows in the comparison below.
    const QStringList before =
            QDir(mDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    if (use == "read") {
        files::InputFile file(name, files::MaxLevelFileSize);
        QCOMPARE(file.state(), files::InputFile::State::NotAFile);
    } else if (use == "replace") {
        QCOMPARE(files::replaceFile(name, "new").failure(), files::WriteFailure::InvalidName);
    } else if (use == "output") {
        QVERIFY(!files::writeOutputFile(name, "new"));
    } else {
        // This must hold even in the row where A.KVR exists, where a lookup by the cut name would
        // say yes.
        QVERIFY(!files::nameTaken(name));
    }
    QCOMPARE(QDir(mDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
    // The listing compares names only; an A.KVR that was overwritten shows only in its bytes.
    if (shorterExists)
        QCOMPARE(testsupport::contentsOf(shorter), QByteArray("kept"));
}

// The two answers treat links differently. A link that leads nowhere still takes the name, so
// nameTaken() has to count the link itself, while a link to a folder counts as a folder, so
// isFolder() has to follow it.
void tst_NativeName::lookedAt_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("folder");

    QTest::newRow("nothing") << "nothing" << false << false;
    QTest::newRow("file") << "file" << true << false;
    QTest::newRow("folder") << "folder" << true << true;
    QTest::newRow("missing folder") << "missing folder" << false << false;
    QTest::newRow("empty name") << "empty name" << false << false;
#ifdef Q_OS_UNIX
    // Whatever else has the name, it is only looked at, never opened: a pipe would not answer.
    QTest::newRow("fifo") << "fifo" << true << false;
    QTest::newRow("link to fifo") << "link to fifo" << true << false;
    QTest::newRow("device") << "device" << true << false;
    QTest::newRow("socket") << "socket" << true << false;
    QTest::newRow("link that leads nowhere") << "dangling link" << true << false;
    QTest::newRow("link to a folder") << "link to folder" << true << true;
#endif
}

void tst_NativeName::lookedAt()
{
    QFETCH(QString, situation);
    QFETCH(bool, taken);
    QFETCH(bool, folder);

    QString name = pathOf("X.KVR");
    if (situation == "file") {
        QVERIFY(testsupport::writeFile(name, "x"));
    } else if (situation == "empty name") {
        name.clear();
    } else if (situation == "dangling link") {
#ifdef Q_OS_UNIX
        // The target is relative, so it is looked up in the row's own folder, where nothing is
        // called "nowhere".
        QVERIFY(::symlink("nowhere", QFile::encodeName(name).constData()) == 0);
#endif
    } else if (situation == "link to folder") {
#ifdef Q_OS_UNIX
        QVERIFY(QDir(mDir->path()).mkdir("F"));
        QVERIFY(::symlink("F", QFile::encodeName(name).constData()) == 0);
#endif
    } else if (situation != "nothing") {
        // The obstacle may stand at another name than the one asked for, so the name handed back
        // is the one to look at. Where the system cannot make it, the row is skipped, not failed.
        const std::optional<QString> made = testsupport::makeObstacle(situation, name);
        if (!made)
            QSKIP(testsupport::CannotMakeObstacle);
        name = *made;
    }

    // Opening a pipe that nobody writes to would block, so a lookup that opens what it finds would
    // hang here. Making the situation is not watched, since it is done by now.
    testsupport::Watchdog watchdog("looking at " + situation.toStdString());
    QCOMPARE(files::nameTaken(name), taken);
    QCOMPARE(files::isFolder(name), folder);
}

#ifdef Q_OS_UNIX
// Uses a NativeFolder instead of mDir, since its names are bytes: decoding this one into a QString
// would lose the byte that is no UTF-8.
void tst_NativeName::fromSystemKeepsTheBytes()
{
    // Bytes that are no UTF-8: as text they would name another file, as given they name this one.
    testsupport::NativeFolder dir;
    QVERIFY(dir.isValid());
    // The byte 0xe4 would start a three-byte sequence in UTF-8, but a dot follows it, so it cannot
    // be decoded.
    const QByteArray name = "RAUM\xe4.KVR";
    const files::NativeName native = files::NativeName::fromSystem(dir.pathOf(name).constData());
    QCOMPARE(QByteArray::fromStdString(native.path().native()), dir.pathOf(name));
    // The name is free before the write and taken after it, so lookup and writer must agree on the
    // same bytes.
    QVERIFY(!files::nameTaken(native));
    QVERIFY(files::writeOutputFile(native, "this file"));
    QVERIFY(files::nameTaken(native));
    QCOMPARE(dir.entries(), QList<QByteArray> {name});
    QCOMPARE(dir.contentsOf(name), QByteArray("this file"));
}

void tst_NativeName::isOwnSocket_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("socket");

    QTest::newRow("socket") << "socket" << true;
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("file") << "file" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("fifo") << "fifo" << false;
    // Unlike isFolder(), this check must not follow a link, even to a socket of the user's own.
    QTest::newRow("link to socket") << "link to socket" << false;
    QTest::newRow("another user's socket") << "another user's socket" << false;
    QTest::newRow("empty name") << "empty name" << false;
}

void tst_NativeName::isOwnSocket()
{
    QFETCH(QString, situation);
    QFETCH(bool, socket);

    QString name = pathOf("bus");
    if (situation == "file") {
        QVERIFY(testsupport::writeFile(name, "x"));
    } else if (situation == "empty name") {
        name.clear();
    } else if (situation == "link to socket") {
        // The link leads to a real socket made by this user, so that only the link can be the
        // reason for the answer false.
        QVERIFY(testsupport::makeObstacle("socket", pathOf("real")));
        QVERIFY(::symlink("real", QFile::encodeName(name).constData()) == 0);
    } else if (situation == "another user's socket") {
        // Only root gives a file away; the number is a user no account needs to have.
        if (::getuid() != 0)
            QSKIP("only root can give a socket to another user");
        // The socket is made first and given away afterwards, so it differs from the plain
        // "socket" row in its owner alone.
        QVERIFY(testsupport::makeObstacle("socket", name));
        QVERIFY(::lchown(QFile::encodeName(name).constData(), 4711, 4711) == 0);
    } else if (situation != "nothing") {
        // Here the name handed back is not taken over, so a situation added to the table must be
        // one that is made at `name` itself.
        QVERIFY(testsupport::makeObstacle(situation, name));
    }

    testsupport::Watchdog watchdog("looking at " + situation.toStdString());
    QCOMPARE(files::isOwnSocket(name), socket);
}
#endif

QTEST_APPLESS_MAIN(tst_NativeName)

#include "tst_nativename.moc"
