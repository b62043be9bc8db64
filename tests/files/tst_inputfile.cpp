#include "tst_inputfile.h"

#include "files/readlimits.h"

#include "obstacles.h"
#include "testfiles.h"
#include "watchdog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <optional>
#include <string>

void tst_InputFile::opens_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<State>("state");

    QTest::newRow("file") << "file" << State::Open;
    QTest::newRow("empty file") << "empty" << State::Open;
    QTest::newRow("missing") << "missing" << State::NotAFile;
    QTest::newRow("missing folder") << "missing folder" << State::NotAFile;
    QTest::newRow("folder") << "folder" << State::NotAFile;
}

void tst_InputFile::opens()
{
    QFETCH(QString, situation);
    QFETCH(State, state);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString name = dir.path() + "/X.KVR";
    // More than one chunk, so that reading goes on past the first.
    const QByteArray bytes = situation == "empty" ? QByteArray() : QByteArray(150000, '7') + "\r\n";
    if (situation == "file" || situation == "empty") {
        testsupport::writeFile(name, bytes);
    } else if (situation != "missing") {
        const std::optional<QString> obstacle = testsupport::makeObstacle(situation, name);
        if (!obstacle)
            QSKIP(testsupport::CannotMakeObstacle);
        name = *obstacle;
    }
    checkOpen(name, situation, state, bytes);
}

void tst_InputFile::checkOpen(const QString &name, const QString &situation, State state,
                              const QByteArray &bytes)
{
    testsupport::Watchdog watchdog("opening " + situation.toStdString());
    files::InputFile file(name, files::MaxLevelFileSize);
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
