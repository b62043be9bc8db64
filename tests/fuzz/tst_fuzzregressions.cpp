// Replays every input the fuzzers once found, and the examples the program ships, against the
// properties the fuzz targets check.
#include "properties.h"

#include <QDir>
#include <QTest>

class tst_FuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void levelFile_data();
    void levelFile();
    void levelList_data();
    void levelList();

private:
    static void addFiles(const QStringList &folders);
};

// Makes one row for each file directly in the given folders, so a new input is picked up without a
// change to the code.
void tst_FuzzRegressions::addFiles(const QStringList &folders)
{
    QTest::addColumn<QString>("path");
    for (const QString &folder : folders) {
        const QDir dir(QStringLiteral(ZIZORAVIR_SOURCE_DIR "/") + folder);
        // A missing folder fails the test; otherwise it would merely give no rows and go
        // unnoticed. The folder in the row's name keeps files with the same name apart.
        QVERIFY2(dir.exists(), qPrintable(dir.path()));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(folder + "/" + name)) << dir.filePath(name);
    }
}

void tst_FuzzRegressions::levelFile_data()
{
    addFiles({"tests/fuzz/regressions/levelfile", "examples"});
}

void tst_FuzzRegressions::levelFile()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An empty string means that the properties hold; any other text becomes the failure message.
    // toStdString() keeps zero bytes, so binary inputs arrive whole.
    const std::string failure = fuzzing::checkLevelFile(bytes.toStdString());
    QVERIFY2(failure.empty(), failure.c_str());
}

void tst_FuzzRegressions::levelList_data()
{
    // The shipped examples go through both checks, while each regressions folder belongs to one.
    addFiles({"tests/fuzz/regressions/levellist", "examples"});
}

void tst_FuzzRegressions::levelList()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string failure = fuzzing::checkLevelList(bytes.toStdString());
    QVERIFY2(failure.empty(), failure.c_str());
}

QTEST_APPLESS_MAIN(tst_FuzzRegressions)
#include "tst_fuzzregressions.moc"
