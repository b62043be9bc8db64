// The situations only a Unix system has: links, pipes, devices, sockets and permission bits.
#include "tst_inputfile.h"

#include "obstacles.h"
#include "privileges.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace fs = std::filesystem;

void tst_InputFile::opensUnixFiles_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

    QTest::newRow("link to a file") << "link to file" << State::Open;
    QTest::newRow("pipe") << "fifo" << State::NotAFile;
    QTest::newRow("link to a pipe") << "link to fifo" << State::NotAFile;
    QTest::newRow("device") << "device" << State::NotAFile;
    QTest::newRow("socket") << "socket" << State::NotAFile;
    QTest::newRow("file without read permission") << "unreadable" << State::Unreadable;
}

void tst_InputFile::opensUnixFiles()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.path() + "/X.KVR";
    const QByteArray native = QFile::encodeName(name);
    // More than one chunk, so that reading goes on past the first.
    const QByteArray bytes = QByteArray(150000, '7') + "\r\n";
    testsupport::ObeyFilePermissions permissions;
    if (situation == "link to file") {
        testsupport::writeFile(dir.path() + "/real.KVR", bytes);
        fs::create_symlink("real.KVR", testsupport::pathOf(name));
    } else if (situation == "unreadable") {
        if (!permissions.holds())
            QSKIP("root here cannot give up its power over file permissions");
        testsupport::writeFile(name, bytes);
        QVERIFY(::chmod(native.constData(), 0200) == 0);
    } else {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        name = *obstacle;
    }
    checkOpen(name, situation, state, bytes);
}
