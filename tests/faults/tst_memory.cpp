// Memory for DATEN.DAT follows what the windows show, not the file's size: a huge file costs a
// reader or a rewrite no more than its small buffers. Each case runs in a fresh copy of this
// program, so that nothing allocated before it, such as the test data, hides its peak.
#include "readlimits.h"
#include "listfile.h"
#include "settingswindow.h"
#include "messages.h"
#include "peakmemory.h"
#include "scriptedprompter.h"
#include "watchdog.h"
#include "writeresult.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ZIZORAVIR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIZORAVIR_ASAN 1
#endif
#endif

namespace {

/** Set in the copy of this program that runs one operation: "show" or "rewrite". */
constexpr char ChildVariable[] = "ZIZORAVIR_MEMORY_CHILD";
constexpr qint64 LimitKiB = 50 * 1024;
constexpr qint64 ChunkSize = 1 << 20;

/**
 * A file described, not held: `head`, `block` repeated, `tail`, then a hole of zeros up to
 * `size`, which takes no disk space.
 */
struct Layout
{
    QByteArray head;
    QByteArray block;
    qint64 repeats = 0;
    QByteArray tail;
    qint64 size = 0;

    qint64 writtenSize() const { return head.size() + block.size() * repeats + tail.size(); }
    qint64 totalSize() const { return std::max(writtenSize(), size); }
};

/** The bytes of a layout, piece by piece. */
class LayoutBytes
{
public:
    explicit LayoutBytes(const Layout &layout)
        : mLayout(layout)
    { }

    /** Up to `max` next bytes of the part up to `end`; how many were put into `out`. */
    qint64 read(char *out, qint64 max, qint64 end)
    {
        const qint64 start = mAt;
        while (mAt < end && mAt - start < max) {
            const qint64 room = std::min(max - (mAt - start), end - mAt);
            mAt += copyAt(out + (mAt - start), room);
        }
        return mAt - start;
    }

private:
    /** Copies bytes from mAt on, up to the end of the piece mAt lies in. */
    qint64 copyAt(char *out, qint64 room) const
    {
        const qint64 blocks = mLayout.block.size() * mLayout.repeats;
        qint64 at = mAt;
        if (at < mLayout.head.size())
            return copy(out, room, mLayout.head, at);
        at -= mLayout.head.size();
        if (at < blocks)
            return copy(out, room, mLayout.block, at % mLayout.block.size());
        at -= blocks;
        if (at < mLayout.tail.size())
            return copy(out, room, mLayout.tail, at);
        std::memset(out, 0, size_t(room));
        return room;
    }

    static qint64 copy(char *out, qint64 room, const QByteArray &piece, qint64 from)
    {
        const qint64 count = std::min(room, piece.size() - from);
        std::memcpy(out, piece.constData() + from, size_t(count));
        return count;
    }

    const Layout &mLayout;
    qint64 mAt = 0;
};

bool writeLayout(const QString &name, const Layout &layout)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    LayoutBytes bytes(layout);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    while (const qint64 got = bytes.read(chunk.data(), ChunkSize, layout.writtenSize())) {
        if (file.write(chunk.constData(), got) != got)
            return false;
    }
    return file.resize(layout.totalSize());
}

/** Where the file first differs from the layout, or nothing when it is the same. */
QString differenceFrom(const QString &name, const Layout &layout)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    if (file.size() != layout.totalSize())
        return QStringLiteral("has %1 bytes, not %2").arg(file.size()).arg(layout.totalSize());
    LayoutBytes bytes(layout);
    QByteArray expected(ChunkSize, Qt::Uninitialized);
    for (qint64 at = 0; at < layout.totalSize();) {
        const qint64 count = bytes.read(expected.data(), ChunkSize, layout.totalSize());
        const QByteArray actual = file.read(count);
        if (actual.size() != count)
            return QStringLiteral("ends early at byte %1").arg(at);
        const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
        if (mismatch.first != actual.end())
            return QStringLiteral("differs at byte %1").arg(at + (mismatch.first - actual.begin()));
        at += count;
    }
    return QString();
}

/**
 * The copy of this program that measures: sets up idle as the program is before the operation,
 * then prints the operation's peak above that and, on the next line, what it came to.
 */
int runOperation(int argc, char *argv[], const QByteArray &operation)
{
    QApplication app(argc, argv);
    testsupport::ScriptedPrompter prompter;
    levellist::SettingsWindow window(prompter);
    QCoreApplication::processEvents();
    const qint64 idle = startPeakMeasurement();

    QString outcome;
    if (operation == "show") {
        window.show();
        outcome = window.findChild<QLabel *>("Label1")->text();
    } else if (operation == "rewrite") {
        outcome = levellist::WriteRewrite({"A.KVR"}) ? QStringLiteral("written")
                                                     : QStringLiteral("failed");
    } else {
        return 2;
    }
    const qint64 peak = peakMemoryKiB();
    if (idle < 0 || peak < 0 || !prompter.prompts.isEmpty())
        return 3;
    std::printf("%lld\n%s", peak - idle, outcome.toUtf8().constData());
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class tst_Memory : public QObject
{
    Q_OBJECT

private slots:
    void peakFollowsWhatIsShown_data();
    void peakFollowsWhatIsShown();
};

void tst_Memory::peakFollowsWhatIsShown_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Layout>("before");
    QTest::addColumn<QString>("outcome"); // the list shown, or whether the rewrite was written
    QTest::addColumn<Layout>("after");

    // Zeros are ordinary bytes: the whole file is one first record, which ends nowhere. Reading
    // stops at the bound, where the file counts as one that cannot be read.
    const Layout sparse {"", "", 0, "", qint64(1) << 30};
    QTest::newRow("show, 1 GiB of zeros") << "show" << sparse << testsupport::ListError << sparse;
    QTest::newRow("rewrite, 1 GiB of zeros") << "rewrite" << sparse << "failed" << sparse;

    // Files that come close to the bound are read to the end, still with small buffers only:
    // the peak allowed is below the file's size.
    static_assert(files::MaxLevelListFileSize >= qint64(60) << 20 && LimitKiB * 1024 < 60 << 20);
    const QByteArray records = QByteArray("---LEER---0\r\n").repeated(1000);
    const qint64 repeats = (qint64(60) << 20) / records.size();
    QTest::newRow("rewrite, 60 MiB of records after ENDE")
            << "rewrite" << Layout {"NoName\r\na.kvr\r\nENDE\r\n", records, repeats, ""}
            << "written" << Layout {"NoName\rA.KVR\rENDE\r", records, repeats, "\r\n"};
    const QByteArray piece(ChunkSize, 'r');
    QTest::newRow("rewrite, one 60 MiB record after ENDE")
            << "rewrite" << Layout {"NoName\r\na.kvr\r\nENDE\r\n", piece, 60, "\r\n"} << "written"
            << Layout {"NoName\rA.KVR\rENDE\r", piece, 60, "\r\n\r\n"};
}

void tst_Memory::peakFollowsWhatIsShown()
{
#ifdef ZIZORAVIR_ASAN
    QSKIP("AddressSanitizer keeps freed memory in quarantine and adds shadow memory, so the peak "
          "says nothing about the program's own use");
#endif
    QFETCH(QString, operation);
    QFETCH(Layout, before);
    QFETCH(QString, outcome);
    QFETCH(Layout, after);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString daten = work.filePath(QString::fromLatin1(model::LevelListFileName));
    QVERIFY(writeLayout(daten, before));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), operation);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Whatever the libraries keep for the user goes into the temporary folder.
    environment.insert(QStringLiteral("HOME"), work.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral(".config")));
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(runtime)
            && QFile::setPermissions(runtime,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(work.path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    {
        testsupport::Watchdog watchdog("the measured " + operation.toStdString(),
                                       std::chrono::seconds(120));
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY2(child.waitForFinished(100'000), qPrintable(child.errorString()));
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QByteArray output = child.readAllStandardOutput();
    const qsizetype lineEnd = output.indexOf('\n');
    QVERIFY(lineEnd > 0);
    bool isNumber = false;
    const qint64 peak = output.left(lineEnd).toLongLong(&isNumber);
    QVERIFY(isNumber);
    QCOMPARE(QString::fromUtf8(output.mid(lineEnd + 1)), outcome);
    qInfo("peak %.1f MiB above idle", double(peak) / 1024);
    QVERIFY2(peak < LimitKiB,
             qPrintable(QStringLiteral("%1 KiB above idle, limit %2").arg(peak).arg(LimitKiB)));
    QCOMPARE(differenceFrom(daten, after), QString());
}

int main(int argc, char *argv[])
{
    const QByteArray operation = qgetenv(ChildVariable);
    if (!operation.isEmpty())
        return runOperation(argc, argv, operation);
    QCoreApplication app(argc, argv);
    tst_Memory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memory.moc"
