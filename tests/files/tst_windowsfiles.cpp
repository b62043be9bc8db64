/*
 * Runs files::replaceFile and files::InputFile against a real Windows file system. Before a row
 * runs, init() supplies an empty temporary folder, in which the test places files, attributes,
 * folders or open handles as obstacles. It then makes the call and compares the reported result,
 * the bytes under the target name and often the folder's whole listing, which shows both lost
 * files and temporary ones left behind. Where another program must hold a file, holdfile.exe from
 * the test's own folder is started, and its line "held" is awaited before the call.
 */
#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"

#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <string>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

/**
 * The files layer against what Windows puts in a file's way: devices that have a name in every
 * folder, the read-only attribute, a program that holds the file, a full disk; and what of the
 * old file must survive its replacement.
 */
Q_DECLARE_METATYPE(files::WriteFailure)

class tst_WindowsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void replaces_data();
    void replaces();
    void keepsCreationTimeAndSecurity();
    void temporaryFileIsHidden();
    void refuses_data();
    void refuses();
    void waitsForProgramHoldingFile_data();
    void waitsForProgramHoldingFile();
    void fullDisk();
    void removesLeftovers();

    void reads_data();
    void reads();

private:
    QString pathOf(const QString &name) const { return mDir->filePath(name); }
    // Win32 calls get backslashes and UTF-16. The string is returned by value, so a c_str() taken
    // from the temporary is valid only until the end of that full expression.
    std::wstring nativeOf(const QString &name) const
    {
        return QDir::toNativeSeparators(pathOf(name)).toStdWString();
    }
    // Gives INVALID_FILE_ATTRIBUTES for a name that does not exist. That value has all bits set,
    // so a test for a single flag would pass on a missing file.
    DWORD attributesOf(const QString &name) const
    {
        return ::GetFileAttributesW(nativeOf(name).c_str());
    }

    // Replaced by init() before each test row, which deletes the previous folder and its contents.
    std::unique_ptr<QTemporaryDir> mDir;
};

namespace {

// Old has 6 bytes and New has 10, and neither contains a zero byte, so New.constData() can also be
// streamed as a C string.
const QByteArray Old = "106\r\r\n";
const QByteArray New = "1\r4\r400\r\r\n";

/** The folder's entries, hidden ones too, so that a temporary file left behind shows. */
QStringList entriesOf(const QString &folder)
{
    // Sorted by name, because the callers compare the result with lists in a fixed order.
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test calls this before each data row, so no row sees the files of another. If a check fails
// here, the row itself is not run.
void tst_WindowsFiles::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void tst_WindowsFiles::replaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DWORD>("attributes");

    QTest::newRow("new file") << "X.KVR" << false << DWORD(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("old file") << "X.KVR" << true << DWORD(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("hidden old file")
            << "X.KVR" << true << DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("plain old file") << "X.KVR" << true << DWORD(FILE_ATTRIBUTE_NORMAL);
    // Names from the game's DATEN.DAT are Windows-1252: umlauts and the euro sign.
    QTest::newRow("umlauts") << "RÄUMÖ€ß.KVR" << true << DWORD(FILE_ATTRIBUTE_ARCHIVE);
    QTest::newRow("new file with umlauts")
            << "RÄUMÖ€ß.KVR" << false << DWORD(FILE_ATTRIBUTE_ARCHIVE);
}

void tst_WindowsFiles::replaces()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(DWORD, attributes);

    if (exists) {
        // Twelve bytes, longer than the ten of New: overwriting in place without cutting the file
        // would leave two old bytes at the end and fail the comparison below.
        QVERIFY(testsupport::writeFile(pathOf(name), Old + Old));
        QVERIFY(::SetFileAttributesW(nativeOf(name).c_str(), attributes));
    }
    QVERIFY(files::replaceFile(pathOf(name), std::string_view(New.constData(), New.size())));
    QCOMPARE(testsupport::contentsOf(pathOf(name)), New);
    // A new file is a plain one; the old one's attributes stay, hidden or not. (Whether the
    // system marks a file for backup, or calls one without attributes "normal", is its own.)
    const DWORD ignored = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;
    const DWORD expected = exists ? attributes : DWORD(FILE_ATTRIBUTE_NORMAL);
    // For the hidden old file, expected is 0x22 and ignored is 0xA0, which leaves 0x02, the hidden
    // flag. In the other rows nothing is left, so a hidden attribute carried over from the
    // temporary file would show.
    QCOMPARE(attributesOf(name) & ~ignored, expected & ~ignored);
    // Exactly one entry under exactly this name: no temporary file remains, and the umlauts were
    // not changed on the way.
    QCOMPARE(entriesOf(mDir->path()), QStringList {name});
}

// Gives the file a creation time and an access list, reads both back, replaces the file and reads
// them again. The comparison is with what was read back, not with what was asked for, since the
// system may not store either one as given.
void tst_WindowsFiles::keepsCreationTimeAndSecurity()
{
    const QString name = QStringLiteral("X.KVR");
    QVERIFY(testsupport::writeFile(pathOf(name), Old));
    const std::wstring native = nativeOf(name);

    // A creation time of long ago, and a security descriptor of the file's own: read and write
    // for the owner and the administrators, read for everybody, inheriting nothing.
    FILETIME created {};
    // The third field is the day of the week, which SystemTimeToFileTime ignores; the 17 after it
    // is the day of the month.
    SYSTEMTIME longAgo {2001, 5, 0, 17, 12, 0, 0, 0};
    QVERIFY(::SystemTimeToFileTime(&longAgo, &created));
    {
        const HANDLE file = ::CreateFileW(native.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);
        // The result is checked only after the handle is closed. A failing QVERIFY returns at
        // once, and this handle shares nothing, so left open it would block later access to the
        // file. The null pointers leave the access and write times alone.
        const bool set = ::SetFileTime(file, &created, nullptr, nullptr);
        ::CloseHandle(file);
        QVERIFY(set);
    }
    PSECURITY_DESCRIPTOR wanted = nullptr;
    QVERIFY(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;FA;;;OW)(A;;FA;;;BA)(A;;FR;;;WD)", SDDL_REVISION_1, &wanted, nullptr));
    // Points into the memory of the descriptor, so that must not be freed before
    // SetNamedSecurityInfoW has used the list.
    PACL wantedAcl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    QVERIFY(::GetSecurityDescriptorDacl(wanted, &present, &wantedAcl, &defaulted));
    // Returns an error code, not a BOOL, hence the comparison with ERROR_SUCCESS. The PROTECTED
    // flag keeps the folder's inheritable entries out of the file's list.
    QCOMPARE(
            ::SetNamedSecurityInfoW(const_cast<wchar_t *>(native.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, wantedAcl, nullptr),
            DWORD(ERROR_SUCCESS));
    ::LocalFree(wanted);

    // Reads the access list as text, so that two states can be compared as strings and shown in a
    // message. Any failure gives an empty string.
    const auto daclText = [&native]() -> QString {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr, &descriptor)
            != ERROR_SUCCESS)
            return QString();
        wchar_t *text = nullptr;
        QString result;
        if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                    descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
            result = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
        ::LocalFree(descriptor);
        return result;
    };
    const QString before = daclText();
    // Without this check, two failed reads would compare as equal further down and the test would
    // pass without having seen an access list.
    QVERIFY(!before.isEmpty());
    // Wine keeps no descriptor of a file's own where the file system has no extended
    // attributes for it: it shows the Unix permission bits as one. Those must be kept too.
    if (!before.startsWith("D:P"))
        qInfo("The system keeps no descriptor of its own here; it shows %s", qPrintable(before));

    const auto creationTime = [&native]() -> quint64 {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        if (!::GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data))
            return 0;
        // Joins the two halves into one number: a high part of 1 and a low part of 5 give
        // 4294967301.
        return quint64(data.ftCreationTime.dwHighDateTime) << 32
                | data.ftCreationTime.dwLowDateTime;
    };
    const quint64 createdBefore = creationTime();
    // True only if the time set above was really stored. The skip that depends on it comes after
    // the checks of content and access list, so those run on every system.
    const bool keepsCreation =
            createdBefore == (quint64(created.dwHighDateTime) << 32 | created.dwLowDateTime);

    QVERIFY(files::replaceFile(pathOf(name), std::string_view(New.constData(), New.size())));
    QCOMPARE(testsupport::contentsOf(pathOf(name)), New);
    QCOMPARE(daclText(), before);
    // Wine keeps no creation time on a Unix file system: it shows the last change of the file's
    // status instead, which any replacement changes.
    if (!keepsCreation)
        QSKIP("The system keeps no creation time here (Wine on a Unix file system)");
    QCOMPARE(creationTime(), createdBefore);
}

void tst_WindowsFiles::temporaryFileIsHidden()
{
    QVERIFY(testsupport::writeFile(pathOf("X.KVR"), Old));
    QStringList seen;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    // The writing callback runs while the save is under way, the one moment at which the temporary
    // file can be seen from here.
    QVERIFY(files::replaceFile(pathOf("X.KVR"), [&](std::ostream &out) {
        out << New.constData();
        seen = entriesOf(mDir->path());
        // The old file is still listed under its name at this point; taking it out leaves only
        // what the save has added.
        seen.removeOne(QStringLiteral("X.KVR"));
        if (seen.size() == 1)
            attributes = attributesOf(seen.first());
        return true;
    }));
    // These checks stand outside the callback because QVERIFY leaves by a plain return, which a
    // lambda that returns bool cannot contain.
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().startsWith(".zizoravir-") && seen.first().endsWith(".tmp"),
             qPrintable(seen.first()));
    // Must come before the check for the hidden flag, which INVALID_FILE_ATTRIBUTES would also
    // satisfy.
    QVERIFY(attributes != INVALID_FILE_ATTRIBUTES);
    QVERIFY(attributes & FILE_ATTRIBUTE_HIDDEN);
    QCOMPARE(entriesOf(mDir->path()), QStringList {"X.KVR"});
}

void tst_WindowsFiles::refuses_data()
{
    using files::WriteFailure;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<WriteFailure>("reason");

    QTest::newRow("read-only file") << "X.KVR"
                                    << "read-only" << WriteFailure::ReadOnlyFile;
    QTest::newRow("folder") << "X.KVR"
                            << "folder" << WriteFailure::Folder;
    QTest::newRow("missing folder") << "missing/X.KVR"
                                    << "" << WriteFailure::NoFolder;
    // Windows file systems allow at most 255 characters in one name, so 300 is too many whatever
    // the folder's path.
    QTest::newRow("name too long") << QString(300, 'L') << "" << WriteFailure::NameTooLong;
    QTest::newRow("character Windows does not allow") << "X<.KVR"
                                                      << "" << WriteFailure::InvalidName;
    // Device names are reserved in upper and lower case, and some with an extension too, so both
    // forms occur.
    for (const char *device :
         {"NUL", "nul.kvr", "CON", "con.KVR", "AUX.KVR", "PRN", "COM1.KVR", "lpt1.dat", "CONOUT$"})
        QTest::addRow("device %s", device)
                << QString::fromLatin1(device) << "" << WriteFailure::NotAFile;
}

void tst_WindowsFiles::refuses()
{
    QFETCH(QString, name);
    QFETCH(QString, obstacle);
    QFETCH(files::WriteFailure, reason);

    if (obstacle == "read-only") {
        QVERIFY(testsupport::writeFile(pathOf(name), Old));
        QVERIFY(::SetFileAttributesW(nativeOf(name).c_str(), FILE_ATTRIBUTE_READONLY));
    } else if (obstacle == "folder") {
        QVERIFY(QDir(mDir->path()).mkdir(name));
    }
    const QStringList before = entriesOf(mDir->path());
    // For a name that does not exist this is INVALID_FILE_ATTRIBUTES, and the comparison at the
    // end then shows that the name still does not exist.
    const DWORD attributesBefore = attributesOf(name);

    // Created before the call so that it covers it: opening or writing to a device may block.
    testsupport::Watchdog watchdog("saving to " + name.toStdString());
    bool wrote = false;
    const files::WriteResult written =
            files::replaceFile(pathOf(name), [&wrote](std::ostream &out) {
                // Proves that the refusal comes before any content is asked for, not after a
                // failed write.
                wrote = true;
                out << New.constData();
                return true;
            });
    QCOMPARE(written.failure(), reason);
    // Nothing was written anywhere, not even to a device, and nothing is left behind.
    QVERIFY(!wrote);
    QCOMPARE(entriesOf(mDir->path()), before);
    QCOMPARE(attributesOf(name), attributesBefore);
    if (obstacle == "read-only") {
        QCOMPARE(testsupport::contentsOf(pathOf(name)), Old);
        // Windows does not delete a file that has the read-only attribute, so it is taken off
        // before the folder is removed.
        QVERIFY(::SetFileAttributesW(nativeOf(name).c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

// The longer hold exceeds the 4000 ms that the test allows for a failing save, so a save that
// simply waited until the file was free would be noticed.
void tst_WindowsFiles::waitsForProgramHoldingFile_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("replaced");

    // The game reads DATEN.DAT in a moment: that moment is waited for.
    QTest::newRow("let go soon") << 300 << true;
    // A program that keeps it open: the save fails after about a second, the old file intact.
    QTest::newRow("held on") << 5000 << false;
}

void tst_WindowsFiles::waitsForProgramHoldingFile()
{
    QFETCH(int, holdMs);
    QFETCH(bool, replaced);

    QVERIFY(testsupport::writeFile(pathOf("DATEN.DAT"), Old));
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + "/holdfile.exe",
                 {QDir::toNativeSeparators(pathOf("DATEN.DAT")), QString::number(holdMs)});
    // Until this line arrives the other process may not have opened the file yet, and the save
    // could get in first.
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    QElapsedTimer timer;
    timer.start();
    const files::WriteResult result =
            files::replaceFile(pathOf("DATEN.DAT"), std::string_view(New.constData(), New.size()));
    // Taken directly after the call, so that the checks below do not count towards the time.
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(result.succeeded(), replaced);
    if (!replaced)
        QCOMPARE(result.failure(), files::WriteFailure::InUse);
    QCOMPARE(testsupport::contentsOf(pathOf("DATEN.DAT")), replaced ? New : Old);
    if (!replaced)
        QVERIFY2(elapsed >= 800 && elapsed < 4000, qPrintable(QString::number(elapsed)));
    // The other process must have ended before the folder is removed, since a file held open can
    // keep its folder from being deleted.
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(entriesOf(mDir->path()), QStringList {"DATEN.DAT"});
}

void tst_WindowsFiles::fullDisk()
{
    // A drive of 64 KiB, which the test run provides where it may mount one.
    const QString drive = qEnvironmentVariable("ZIZORAVIR_TEST_FULL_DRIVE");
    if (drive.isEmpty())
        QSKIP("No small drive given in ZIZORAVIR_TEST_FULL_DRIVE (the run needs root to make one)");
    QTemporaryDir dir(drive + "/full-XXXXXX");
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("DATEN.DAT");
    QVERIFY(testsupport::writeFile(name, Old));

    // 262144 bytes, four times what the whole drive can hold, so the save must run out of room.
    const QByteArray large(256 * 1024, '7');
    QCOMPARE(files::replaceFile(name, std::string_view(large.constData(), large.size())).failure(),
             files::WriteFailure::DiskFull);
    QCOMPARE(testsupport::contentsOf(name), Old);
    // A partial temporary file left here would also take up the room that the next save needs.
    QCOMPARE(entriesOf(dir.path()), QStringList {"DATEN.DAT"});
    // Once there is room again, the same save succeeds.
    QVERIFY(files::replaceFile(name, std::string_view(New.constData(), New.size())));
    QCOMPARE(testsupport::contentsOf(name), New);
}

// Saves an unrelated file, X.KVR, and expects that save to clear away abandoned temporary files in
// the same folder.
void tst_WindowsFiles::removesLeftovers()
{
    // One that a killed save left, and one that another copy is writing: it holds it open.
    const QString left = ".zizoravir-0badcafe.tmp";
    // Both names have the prefix and suffix that temporaryFileIsHidden() checks, so only the open
    // handle tells the two files apart.
    const QString held = ".zizoravir-00000001.tmp";
    QVERIFY(testsupport::writeFile(pathOf(left), New));
    QVERIFY(testsupport::writeFile(pathOf(held), New));
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + "/holdfile.exe",
                 {QDir::toNativeSeparators(pathOf(held)), "3000"});
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    QVERIFY(files::replaceFile(pathOf("X.KVR"), std::string_view(New.constData(), New.size())));
    // The abandoned file is gone and the held one is still there. The dot sorts before the X,
    // which gives this order.
    QCOMPARE(entriesOf(mDir->path()), QStringList({held, "X.KVR"}));
    QVERIFY(holder.waitForFinished(20000));
}

void tst_WindowsFiles::reads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<files::InputFile::State>("state");

    using State = files::InputFile::State;
    QTest::newRow("file") << "X.KVR"
                          << "file" << State::Open;
    QTest::newRow("umlauts") << "RÄUMÖ€ß.KVR"
                             << "file" << State::Open;
    QTest::newRow("missing") << "X.KVR"
                             << "" << State::NotAFile;
    QTest::newRow("folder") << "X.KVR"
                            << "folder" << State::NotAFile;
    QTest::newRow("held without read sharing") << "X.KVR"
                                               << "held" << State::Unreadable;
    for (const char *device : {"NUL", "nul.kvr", "CON", "CONIN$", "aux.KVR", "COM1", "LPT2.KVR"})
        QTest::addRow("device %s", device) << QString::fromLatin1(device) << "" << State::NotAFile;
}

void tst_WindowsFiles::reads()
{
    QFETCH(QString, name);
    QFETCH(QString, situation);
    QFETCH(files::InputFile::State, state);

    // 150002 bytes in all. The whole content is expected back, so files::MaxLevelFileSize must not
    // be smaller than this.
    const QByteArray bytes = QByteArray(150000, '7') + "\r\n";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (situation == "file" || situation == "held")
        QVERIFY(testsupport::writeFile(pathOf(name), bytes));
    if (situation == "folder")
        QVERIFY(QDir(mDir->path()).mkdir(name));
    if (situation == "held") {
        // A share mode of 0 makes every other attempt to open the file for reading fail for as
        // long as this handle is open.
        held = ::CreateFileW(nativeOf(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
    }

    testsupport::Watchdog watchdog("reading " + name.toStdString());
    files::InputFile file(pathOf(name), files::MaxLevelFileSize);
    // Taken before any byte is read, so it is the outcome of opening the file and not of reaching
    // its end.
    const files::InputFile::State got = file.state();
    const std::string read {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Closed before the comparisons, because a failing one returns and would leave the file locked
    // when its folder is deleted.
    if (held != INVALID_HANDLE_VALUE)
        ::CloseHandle(held);
    QCOMPARE(got, state);
    // In any state but Open the stream must give no bytes at all, not even for the file that
    // exists but is held.
    QCOMPARE(QByteArray::fromStdString(read),
             state == files::InputFile::State::Open ? bytes : QByteArray());
}

// Provides a QCoreApplication, which applicationDirPath() and QProcess need, without requiring a
// display.
QTEST_GUILESS_MAIN(tst_WindowsFiles)
#include "tst_windowsfiles.moc"
