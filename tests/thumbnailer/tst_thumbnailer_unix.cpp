// The MIME type, as the desktops of Unix systems find it in the shared MIME database.
#include "tst_thumbnailer.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>

void tst_Thumbnailer::mimeType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isLevel");
    QTest::newRow("capitals") << "IRRGANG1.KVR" << true;
    QTest::newRow("small-letters") << "irrgang1.kvr" << true;
    QTest::newRow("mixed") << "Level.Kvr" << true;
    QTest::newRow("level-list-is-none") << "DATEN.DAT" << false;
    QTest::newRow("kvr-inside-the-name-is-none") << "X.KVR.BAK" << false;
}

void tst_Thumbnailer::mimeType()
{
    if (QByteArray(ZIZORAVIR_UPDATE_MIME_DATABASE).isEmpty())
        QSKIP("update-mime-database not found (apt-get install shared-mime-info)");
    QFETCH(QString, name);
    QFETCH(bool, isLevel);
    const QString share = mInstalled.filePath("usr/share");
    if (!QFileInfo::exists(share + "/mime/mime.cache")) {
        QVERIFY(mInstalled.isValid());
        // The desktop's files, and the programs with the thumbnailer entry that names its path.
        for (const char *component : {"common", "Unspecified"}) {
            QProcess install;
            install.start(ZIZORAVIR_CMAKE,
                          {"--install", ZIZORAVIR_BUILD_DIR, "--prefix", mInstalled.filePath("usr"),
                           "--component", component});
            QVERIFY(install.waitForFinished(60000));
            QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        }
        QVERIFY(QFileInfo::exists(share + "/mime/packages/zizoravir.xml"));
        QVERIFY(QFileInfo::exists(share + "/thumbnailers/zizoravir.thumbnailer"));
        QProcess update;
        update.start(ZIZORAVIR_UPDATE_MIME_DATABASE, {share + "/mime"});
        QVERIFY(update.waitForFinished(60000));
        QVERIFY2(update.exitCode() == 0, update.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(share + "/mime/mime.cache"));
        // The MIME database is read on first use, which comes after this.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(share));
        qputenv("XDG_DATA_HOME", QFile::encodeName(mInstalled.filePath("nohome")));
    }
    const QString type =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    QCOMPARE(type == "application/x-kavro-level", isLevel);
}
