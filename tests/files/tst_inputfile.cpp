#include "files/inputfile.h"

#include "privileges.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <iterator>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using State = files::InputFile::State;

Q_DECLARE_METATYPE(files::InputFile::State)

class tst_InputFile : public QObject
{
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
};

void tst_InputFile::opens_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

    QTest::newRow("file") << "file" << State::Open;
    QTest::newRow("empty file") << "empty" << State::Open;
    QTest::newRow("link to a file") << "link to file" << State::Open;
    QTest::newRow("missing") << "missing" << State::NotAFile;
    QTest::newRow("missing folder") << "missing folder" << State::NotAFile;
    QTest::newRow("folder") << "folder" << State::NotAFile;
    QTest::newRow("pipe") << "fifo" << State::NotAFile;
    QTest::newRow("link to a pipe") << "link to fifo" << State::NotAFile;
    QTest::newRow("device") << "device" << State::NotAFile;
    QTest::newRow("socket") << "socket" << State::NotAFile;
    QTest::newRow("file without read permission") << "unreadable" << State::Unreadable;
}

void tst_InputFile::opens()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.path() + "/X.KVR";
    const QByteArray native = QFile::encodeName(name);
    // More than one chunk, so that reading goes on past the first.
    const QByteArray bytes = situation == "empty" ? QByteArray() : QByteArray(150000, '7') + "\r\n";
    testsupport::ObeyFilePermissions permissions;
    if (situation == "file" || situation == "empty") {
        testsupport::WriteFile(name, bytes);
    } else if (situation == "link to file") {
        testsupport::WriteFile(dir.path() + "/real.KVR", bytes);
        fs::create_symlink("real.KVR", name.toStdString());
    } else if (situation == "missing folder") {
        name = dir.path() + "/missing/X.KVR";
    } else if (situation == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (situation == "fifo") {
        QVERIFY(::mkfifo(native.constData(), 0644) == 0);
    } else if (situation == "link to fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(dir.path() + "/pipe").constData(), 0644) == 0);
        fs::create_symlink("pipe", name.toStdString());
    } else if (situation == "device") {
        if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else if (situation == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(native.size()) < sizeof address.sun_path);
        std::copy(native.begin(), native.end(), address.sun_path);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        ::close(fd);
    } else if (situation == "unreadable") {
        if (!permissions.holds())
            QSKIP("root here cannot give up its power over file permissions");
        testsupport::WriteFile(name, bytes);
        QVERIFY(::chmod(native.constData(), 0200) == 0);
    }

    testsupport::Watchdog watchdog("opening " + situation.toStdString());
    files::InputFile file(name);
    QCOMPARE(file.state(), state);
    QCOMPARE(file.isOpen(), state == State::Open);
    const std::string read {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.isOpen()) {
        QCOMPARE(QByteArray::fromStdString(read), bytes);
        QVERIFY(!file.bad());
    } else {
        QVERIFY(read.empty());
        QVERIFY(file.fail());
    }
}

QTEST_APPLESS_MAIN(tst_InputFile)
#include "tst_inputfile.moc"
