#include "inputfile.h"
#include "readlimits.h"
#include "replacefile.h"
#include "replacement_win_p.h"

#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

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
    void halfwayReplacements_data();
    void halfwayReplacements();
    void onlyHoldsAreWaitedFor_data();
    void onlyHoldsAreWaitedFor();
    void saveInProgressIsNoLeftover();
    void namesAsWindowsResolvesThem_data();
    void namesAsWindowsResolvesThem();
    void longPaths();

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

// How long holdfile holds a file: until the test closes its standard input.
constexpr int ForGood = -1;

/** Starts holdfile on `name` for `ms` milliseconds or ForGood; true once it holds the file. */
bool hold(QProcess &holder, const QString &name, int ms)
{
    holder.start(QCoreApplication::applicationDirPath() + "/holdfile.exe",
                 {QDir::toNativeSeparators(name),
                  ms == ForGood ? QStringLiteral("until-closed") : QString::number(ms)});
    QByteArray said;
    if (holder.waitForReadyRead(20000) && (said = holder.readLine().trimmed()) == "held")
        return true;
    holder.waitForFinished(20000);
    qWarning("holdfile could not hold %s: %s", qPrintable(name),
             (said + holder.readAll()).constData());
    return false;
}

/** ReplaceFileW itself, as the files layer calls it. */
bool systemReplace(const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup)
{
    return ::ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr) != FALSE;
}

/** Puts `call` in the place of ReplaceFileW while it lives. */
class ReplaceStandIn
{
public:
    explicit ReplaceStandIn(files::detail::ReplaceCall call)
        : mSaved(std::exchange(files::detail::replaceCall(), std::move(call)))
    { }
    ReplaceStandIn(const ReplaceStandIn &) = delete;
    ReplaceStandIn &operator=(const ReplaceStandIn &) = delete;
    ~ReplaceStandIn() { files::detail::replaceCall() = std::move(mSaved); }

private:
    files::detail::ReplaceCall mSaved;
};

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
    QTest::newRow("name too long") << QString(300, 'L') << "" << WriteFailure::NameTooLong;
    QTest::newRow("character Windows does not allow") << "X<.KVR"
                                                      << "" << WriteFailure::InvalidName;
    for (const char *device : {"NUL", "nul.kvr", "CON", "con.KVR", "AUX.KVR", "PRN", "COM1.KVR",
                               "lpt1.dat", "CONOUT$", "COM¹", "com².KVR", "LPT³.DAT"})
        QTest::addRow("device %s", device)
                << QString::fromUtf8(device) << "" << WriteFailure::NotAFile;
    // A stream is part of another file, here of X.KVR, which stays as it is.
    for (const char *stream : {"X.KVR:x", "X.txt:x.KVR", "X.KVR::$DATA"})
        QTest::addRow("stream %s", stream)
                << QString::fromLatin1(stream) << "stream" << WriteFailure::NotAFile;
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
    } else if (obstacle == "stream") {
        QVERIFY(testsupport::writeFile(pathOf(name.left(name.indexOf(':'))), Old));
    }
    const QStringList before = entriesOf(mDir->path());
    const DWORD attributesBefore = attributesOf(name);

    testsupport::Watchdog watchdog("saving to " + name.toStdString());
    bool wrote = false;
    const files::WriteResult written =
            files::replaceFile(pathOf(name), [&wrote](std::ostream &out) {
                wrote = true;
                out << New.constData();
                return true;
            });
    QCOMPARE(written.failure(), reason);
    // Nothing was written anywhere, not even to a device, and nothing is left behind.
    QVERIFY(!wrote);
    QCOMPARE(entriesOf(mDir->path()), before);
    QCOMPARE(attributesOf(name), attributesBefore);
    if (obstacle == "stream")
        QCOMPARE(testsupport::contentsOf(pathOf(name.left(name.indexOf(':')))), Old);
    if (obstacle == "read-only") {
        QCOMPARE(testsupport::contentsOf(pathOf(name)), Old);
        QVERIFY(::SetFileAttributesW(nativeOf(name).c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

void tst_WindowsFiles::waitsForProgramHoldingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("replaced");

    // The game reads DATEN.DAT in a moment: that moment is waited for.
    QTest::newRow("DATEN.DAT, let go soon") << "DATEN.DAT" << 300 << true;
    QTest::newRow("level, let go soon") << "X.KVR" << 300 << true;
    // A program that keeps it open: the save fails after about a second, the old file intact.
    QTest::newRow("DATEN.DAT, held on") << "DATEN.DAT" << ForGood << false;
    QTest::newRow("level, held on") << "X.KVR" << ForGood << false;
}

void tst_WindowsFiles::waitsForProgramHoldingFile()
{
    QFETCH(QString, name);
    QFETCH(int, holdMs);
    QFETCH(bool, replaced);

    QVERIFY(testsupport::writeFile(pathOf(name), Old));
    QProcess holder;
    QVERIFY(hold(holder, pathOf(name), holdMs));

    QElapsedTimer timer;
    timer.start();
    const files::WriteResult result =
            files::replaceFile(pathOf(name), std::string_view(New.constData(), New.size()));
    const qint64 elapsed = timer.elapsed();
    holder.closeWriteChannel();
    QCOMPARE(result.succeeded(), replaced);
    QCOMPARE(testsupport::contentsOf(pathOf(name)), replaced ? New : Old);
    if (!replaced) {
        QCOMPARE(result.failure(), files::WriteFailure::InUse);
        // About a second of waiting; the upper bound is a watchdog's.
        QVERIFY2(elapsed >= 950 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    }
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(entriesOf(mDir->path()), QStringList {name});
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

void tst_WindowsFiles::removesLeftovers()
{
    // One that a killed save left, and one that another copy is writing: it holds it open.
    const QString left = ".zizoravir-0badcafe.tmp";
    const QString held = ".zizoravir-00000001.tmp";
    QVERIFY(testsupport::writeFile(pathOf(left), New));
    QVERIFY(testsupport::writeFile(pathOf(held), New));
    QProcess holder;
    QVERIFY(hold(holder, pathOf(held), ForGood));

    QVERIFY(files::replaceFile(pathOf("X.KVR"), std::string_view(New.constData(), New.size())));
    QCOMPARE(entriesOf(mDir->path()), QStringList({held, "X.KVR"}));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(20000));
}

void tst_WindowsFiles::halfwayReplacements_data()
{
    using files::WriteFailure;
    QTest::addColumn<QString>("oldTo");    // where the stand-in moves the old file first
    QTest::addColumn<int>("error");        // what it then fails with; 0: ReplaceFileW itself
    QTest::addColumn<int>("holdNewMs");    // how long another program then holds the new file
    QTest::addColumn<int>("holdBackupMs"); // and the old one under its backup name
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<WriteFailure>("reason"); // of a failure

    // ERROR_UNABLE_TO_REMOVE_REPLACED: nothing changed, the old file was held.
    QTest::newRow("1175") << "" << 1175 << 0 << 0 << false << WriteFailure::InUse;
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT with a backup name, as documented: nothing moved.
    QTest::newRow("1176, nothing moved") << "" << 1176 << 0 << 0 << false << WriteFailure::InUse;
    // The same where the old file had already gone to the backup name: the new contents go in.
    QTest::newRow("1176, old file moved")
            << "backup" << 1176 << 0 << 0 << true << WriteFailure::None;
    QTest::newRow("1176, new file held a moment")
            << "backup" << 1176 << 300 << 0 << true << WriteFailure::None;
    QTest::newRow("1176, new file held for good")
            << "backup" << 1176 << ForGood << 0 << false << WriteFailure::InUse;
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the old file is under the backup name and goes back.
    QTest::newRow("1177") << "backup" << 1177 << 0 << 0 << false << WriteFailure::InUse;
    QTest::newRow("1177, new file held for good")
            << "backup" << 1177 << ForGood << 0 << false << WriteFailure::InUse;
    // Neither file can be moved: the old contents come back as a copy.
    QTest::newRow("1177, both held for good")
            << "backup" << 1177 << ForGood << ForGood << false << WriteFailure::InUse;
    // ReplaceFileW itself, with another program holding the new contents as a virus scanner
    // does right after they were written.
    QTest::newRow("system, new file held a moment")
            << "" << 0 << 300 << 0 << true << WriteFailure::None;
    QTest::newRow("system, new file held for good")
            << "" << 0 << ForGood << 0 << false << WriteFailure::InUse;
}

void tst_WindowsFiles::halfwayReplacements()
{
    QFETCH(QString, oldTo);
    QFETCH(int, error);
    QFETCH(int, holdNewMs);
    QFETCH(int, holdBackupMs);
    QFETCH(bool, replaced);
    QFETCH(files::WriteFailure, reason);

    const QString name = pathOf("X.KVR");
    QVERIFY(testsupport::writeFile(name, Old));
    QProcess newHolder;
    QProcess backupHolder;
    bool firstTry = true;
    bool held = true;
    const ReplaceStandIn standIn([&](const wchar_t *old, const wchar_t *replacement,
                                     const wchar_t *backup) {
        if (oldTo == "backup" && !::MoveFileExW(old, backup, 0))
            return false;
        // Another program takes the files as the first try leaves them.
        if (std::exchange(firstTry, false)) {
            if (holdNewMs != 0)
                held = hold(newHolder, QString::fromWCharArray(replacement), holdNewMs);
            if (holdBackupMs != 0)
                held = held && hold(backupHolder, QString::fromWCharArray(backup), holdBackupMs);
        }
        if (error == 0)
            return systemReplace(old, replacement, backup);
        ::SetLastError(DWORD(error));
        return false;
    });

    testsupport::Watchdog watchdog("a replacement that fails halfway");
    const files::WriteResult result =
            files::replaceFile(name, std::string_view(New.constData(), New.size()));
    QVERIFY(held);
    // Whatever happened, the name holds the old or the new contents, and the result says which.
    QCOMPARE(testsupport::contentsOf(name), result.succeeded() ? New : Old);
    QCOMPARE(result.succeeded(), replaced);
    QCOMPARE(result.failure(), reason);

    // What another program held stays until it lets go; the next save takes it.
    for (QProcess *holder : {&newHolder, &backupHolder}) {
        holder->closeWriteChannel();
        if (holder->state() != QProcess::NotRunning)
            QVERIFY(holder->waitForFinished(20000));
    }
    QVERIFY(files::replaceFile(pathOf("Y.KVR"), std::string_view(Old.constData(), Old.size())));
    QCOMPARE(entriesOf(mDir->path()), QStringList({"X.KVR", "Y.KVR"}));
}

void tst_WindowsFiles::onlyHoldsAreWaitedFor_data()
{
    using files::WriteFailure;
    QTest::addColumn<int>("error");
    QTest::addColumn<WriteFailure>("reason");

    QTest::newRow("sharing violation") << int(ERROR_SHARING_VIOLATION) << WriteFailure::InUse;
    QTest::newRow("lock violation") << int(ERROR_LOCK_VIOLATION) << WriteFailure::InUse;
    // Everything else is told at once, each with its reason.
    QTest::newRow("access denied") << int(ERROR_ACCESS_DENIED) << WriteFailure::AccessDenied;
    QTest::newRow("file not found") << int(ERROR_FILE_NOT_FOUND) << WriteFailure::Vanished;
    QTest::newRow("path not found") << int(ERROR_PATH_NOT_FOUND) << WriteFailure::NoFolder;
    QTest::newRow("already exists") << int(ERROR_ALREADY_EXISTS) << WriteFailure::Appeared;
    QTest::newRow("network name gone") << int(ERROR_NETNAME_DELETED) << WriteFailure::NetworkError;
    QTest::newRow("bad network name") << int(ERROR_BAD_NET_NAME) << WriteFailure::NetworkError;
    QTest::newRow("network error") << int(ERROR_UNEXP_NET_ERR) << WriteFailure::NetworkError;
    QTest::newRow("drive not ready") << int(ERROR_NOT_READY) << WriteFailure::NotReady;
    QTest::newRow("drive gone") << int(ERROR_DEVICE_NOT_CONNECTED) << WriteFailure::NotReady;
    QTest::newRow("write-protected medium")
            << int(ERROR_WRITE_PROTECT) << WriteFailure::ReadOnlyDisk;
    QTest::newRow("disk full") << int(ERROR_DISK_FULL) << WriteFailure::DiskFull;
}

void tst_WindowsFiles::onlyHoldsAreWaitedFor()
{
    QFETCH(int, error);
    QFETCH(files::WriteFailure, reason);

    const QString name = pathOf("DATEN.DAT");
    QVERIFY(testsupport::writeFile(name, Old));
    int calls = 0;
    const ReplaceStandIn standIn([&](const wchar_t *, const wchar_t *, const wchar_t *) {
        ++calls;
        ::SetLastError(DWORD(error));
        return false;
    });

    QElapsedTimer timer;
    timer.start();
    const files::WriteResult result =
            files::replaceFile(name, std::string_view(New.constData(), New.size()));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(result.failure(), reason);
    QCOMPARE(testsupport::contentsOf(name), Old);
    QCOMPARE(entriesOf(mDir->path()), QStringList {"DATEN.DAT"});
    if (reason == files::WriteFailure::InUse) {
        // A hold is waited for about a second in all, however the save meets it; the bound
        // above is a watchdog's, far beyond any wait the save makes.
        QVERIFY2(calls > 1, qPrintable(QString::number(calls)));
        QVERIFY2(elapsed >= 950 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    } else {
        QCOMPARE(calls, 1);
    }
}

void tst_WindowsFiles::saveInProgressIsNoLeftover()
{
    // Another copy of the program saves in the same folder, and so clears its leftovers, while
    // this save has written its new contents and is putting them in place: this save goes on
    // once that copy has made its own temporary file, which it does after its clean-up.
    const QString other = pathOf("OTHER.KVR");
    QProcess otherCopy;
    bool otherStarted = false;
    const ReplaceStandIn standIn(
            [&](const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup) {
                if (!std::exchange(otherStarted, true)) {
                    const QStringList before = entriesOf(mDir->path());
                    otherCopy.start(QCoreApplication::applicationDirPath() + "/savefile.exe",
                                    {QDir::toNativeSeparators(other), "4\r\r\n"});
                    const auto otherHasBegun = [&] {
                        const QStringList now = entriesOf(mDir->path());
                        return std::any_of(now.begin(), now.end(), [&](const QString &entry) {
                            return entry.startsWith(".zizoravir-") && !before.contains(entry);
                        });
                    };
                    while (otherCopy.state() != QProcess::NotRunning && !otherHasBegun())
                        QThread::msleep(10);
                }
                return systemReplace(replaced, replacement, backup);
            });
    QVERIFY(testsupport::writeFile(pathOf("X.KVR"), Old));
    QVERIFY(testsupport::writeFile(other, Old));

    testsupport::Watchdog watchdog("two copies saving in one folder");
    QVERIFY(files::replaceFile(pathOf("X.KVR"), std::string_view(New.constData(), New.size())));
    QVERIFY(otherCopy.waitForFinished(20000));
    QCOMPARE(otherCopy.exitCode(), 0);
    QCOMPARE(testsupport::contentsOf(pathOf("X.KVR")), New);
    QCOMPARE(testsupport::contentsOf(other), QByteArray("4\r\r\n"));
    QCOMPARE(entriesOf(mDir->path()), QStringList({"OTHER.KVR", "X.KVR"}));
}

void tst_WindowsFiles::namesAsWindowsResolvesThem_data()
{
    QTest::addColumn<QString>("way"); // how the saved name leads to the file
    QTest::newRow("short name") << "short";
    QTest::newRow("link to the file") << "file link";
    QTest::newRow("link to its folder on the way") << "folder link";
    QTest::newRow("relative with ..") << "dots";
    QTest::newRow("forward slashes") << "slashes";
}

void tst_WindowsFiles::namesAsWindowsResolvesThem()
{
    QFETCH(QString, way);

    QVERIFY(QDir(mDir->path()).mkdir("Ordner"));
    const QString file = pathOf("Ordner/Langer Name eines Raums.KVR");
    QVERIFY(testsupport::writeFile(file, Old));
    const std::wstring nativeFile = QDir::toNativeSeparators(file).toStdWString();
    QString saved;
    QString link;
    if (way == "short") {
        wchar_t shortName[MAX_PATH] {};
        const DWORD length = ::GetShortPathNameW(nativeFile.c_str(), shortName, MAX_PATH);
        QVERIFY(length > 0 && length < MAX_PATH);
        saved = QString::fromWCharArray(shortName, int(length));
        if (QFileInfo(saved).fileName() == QFileInfo(file).fileName())
            QSKIP("The file system makes no short names here");
    } else if (way == "file link" || way == "folder link") {
        const bool folder = way == "folder link";
        link = pathOf(folder ? "Verknüpfung" : "Verknüpfung.KVR");
        const QString to = folder ? pathOf("Ordner") : file;
        if (!::CreateSymbolicLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                                   QDir::toNativeSeparators(to).toStdWString().c_str(),
                                   (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0)
                                           | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            QSKIP(qPrintable(QStringLiteral("No symbolic link can be made here (error %1)")
                                     .arg(::GetLastError())));
        saved = folder ? link + "/Langer Name eines Raums.KVR" : link;
    } else if (way == "dots") {
        saved = pathOf("Ordner/../Ordner/./Langer Name eines Raums.KVR");
    } else {
        saved = QDir::fromNativeSeparators(file);
    }
    if (testsupport::contentsOf(saved) != Old)
        QSKIP("The system itself does not lead to the file by this name here");
    const DWORD linkAttributes = link.isEmpty() ? 0 : attributesOf(QFileInfo(link).fileName());

    QVERIFY(files::replaceFile(saved, std::string_view(New.constData(), New.size())));
    // The file itself has the new contents under its long name; a link stays a link.
    QCOMPARE(testsupport::contentsOf(file), New);
    QCOMPARE(entriesOf(pathOf("Ordner")), QStringList {"Langer Name eines Raums.KVR"});
    if (!link.isEmpty())
        QCOMPARE(attributesOf(QFileInfo(link).fileName()), linkAttributes);
    // And it reads back by the same name.
    files::InputFile read(saved, files::MaxLevelFileSize);
    QCOMPARE(read.state(), files::InputFile::State::Open);
    const std::string bytes {std::istreambuf_iterator<char>(read), {}};
    QCOMPARE(QByteArray::fromStdString(bytes), New);
}

void tst_WindowsFiles::longPaths()
{
    // A folder of more than 250 characters, which MAX_PATH does not reach with the file's name.
    QString folder = mDir->path();
    while (folder.size() < 250)
        folder += "/Ein Ordner mit einem langen Namen";
    QVERIFY(QDir().mkpath(folder));
    const QString name = folder + "/DATEN.DAT";
    QVERIFY(name.size() > MAX_PATH);

    QVERIFY(files::replaceFile(name, std::string_view(Old.constData(), Old.size())));
    QVERIFY(files::replaceFile(name, std::string_view(New.constData(), New.size())));
    files::InputFile read(name, files::MaxLevelFileSize);
    QCOMPARE(read.state(), files::InputFile::State::Open);
    const std::string bytes {std::istreambuf_iterator<char>(read), {}};
    QCOMPARE(QByteArray::fromStdString(bytes), New);
    QCOMPARE(entriesOf(folder), QStringList {"DATEN.DAT"});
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
    for (const char *device :
         {"NUL", "nul.kvr", "CON", "CONIN$", "aux.KVR", "COM1", "LPT2.KVR", "COM³.KVR", "lpt¹"})
        QTest::addRow("device %s", device) << QString::fromUtf8(device) << "" << State::NotAFile;
    QTest::newRow("stream") << "X.KVR:x"
                            << "stream" << State::NotAFile;
    QTest::newRow("stream named as a level") << "X.txt:x.KVR"
                                             << "stream" << State::NotAFile;
}

void tst_WindowsFiles::reads()
{
    QFETCH(QString, name);
    QFETCH(QString, situation);
    QFETCH(files::InputFile::State, state);

    const QByteArray bytes = QByteArray(150000, '7') + "\r\n";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (situation == "file" || situation == "held")
        QVERIFY(testsupport::writeFile(pathOf(name), bytes));
    if (situation == "folder")
        QVERIFY(QDir(mDir->path()).mkdir(name));
    if (situation == "stream") {
        // The file and its stream both hold something to read.
        QVERIFY(testsupport::writeFile(pathOf(name.left(name.indexOf(':'))), bytes));
        const HANDLE stream = ::CreateFileW(nativeOf(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (stream != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(stream, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
            ::CloseHandle(stream);
        }
    }
    if (situation == "held") {
        held = ::CreateFileW(nativeOf(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
    }

    testsupport::Watchdog watchdog("reading " + name.toStdString());
    files::InputFile file(pathOf(name), files::MaxLevelFileSize);
    const files::InputFile::State got = file.state();
    const std::string read {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (held != INVALID_HANDLE_VALUE)
        ::CloseHandle(held);
    QCOMPARE(got, state);
    QCOMPARE(QByteArray::fromStdString(read),
             state == files::InputFile::State::Open ? bytes : QByteArray());
}

// Provides a QCoreApplication, which applicationDirPath() and QProcess need, without requiring a
// display.
QTEST_GUILESS_MAIN(tst_WindowsFiles)
#include "tst_windowsfiles.moc"
