#include "files/inputfile.h"

#include "obstacles.h"
#include "privileges.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include <sys/stat.h>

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
        testsupport::writeFile(name, bytes);
    } else if (situation == "link to file") {
        testsupport::writeFile(dir.path() + "/real.KVR", bytes);
        fs::create_symlink("real.KVR", name.toStdString());
    } else if (situation == "unreadable") {
        if (!permissions.holds())
            QSKIP("root here cannot give up its power over file permissions");
        testsupport::writeFile(name, bytes);
        QVERIFY(::chmod(native.constData(), 0200) == 0);
    } else if (situation != "missing") {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        name = *obstacle;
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
