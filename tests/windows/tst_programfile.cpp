#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <windows.h>

/** What the program file tells Windows about the program: its application manifest. */
class tst_ProgramFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manifest_data();
    void manifest();

private:
    QByteArray mManifest;
};

void tst_ProgramFile::initTestCase()
{
    const std::wstring program =
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Zizoravir.exe")
                    .toStdWString();
    const HMODULE file = ::LoadLibraryExW(
            program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(file, "Zizoravir.exe cannot be loaded");
    // Windows reads a program's manifest from resource 1 of type RT_MANIFEST.
    const HRSRC found = ::FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const HGLOBAL loaded = found ? ::LoadResource(file, found) : nullptr;
    if (loaded) {
        mManifest = QByteArray(static_cast<const char *>(::LockResource(loaded)),
                               qsizetype(::SizeofResource(file, found)));
    }
    ::FreeLibrary(file);
    QVERIFY2(!mManifest.isEmpty(), "Zizoravir.exe has no application manifest");
}

void tst_ProgramFile::manifest_data()
{
    QTest::addColumn<QByteArray>("entry");
    // Names longer than MAX_PATH wherever the system's long-path setting allows them.
    QTest::newRow("long paths") << QByteArray(">true</longPathAware>");
    // Windows 10 and Windows 11 share one entry.
    QTest::newRow("Windows 10 and 11")
            << QByteArray("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>");
    // The DPI awareness Qt itself asks for at start-up, so that nothing changes with it.
    QTest::newRow("per-monitor DPI") << QByteArray(">PerMonitorV2</dpiAwareness>");
    QTest::newRow("per-monitor DPI before Windows 10 1607") << QByteArray(">true/pm</dpiAware>");
}

void tst_ProgramFile::manifest()
{
    QFETCH(QByteArray, entry);
    QVERIFY2(mManifest.contains(entry), mManifest.constData());
}

QTEST_GUILESS_MAIN(tst_ProgramFile)
#include "tst_programfile.moc"
