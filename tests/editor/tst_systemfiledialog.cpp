#include "filechooser.h"
#include "testfiles.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <memory>
#include <typeinfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
const wchar_t QtKey[] = L"Software\\QtProject";

bool qtKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, QtKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

/** Wine's ntdll has this; Windows' has not. */
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

} // namespace

class tst_SystemFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void platformChooser_data();
    void platformChooser();
    void notesOutsideTheFolderGo();

private:
    std::unique_ptr<editor::TemporaryQtSettings> mQtSettings;
    std::unique_ptr<testsupport::CurrentFolder> mFolder;
#ifdef Q_OS_WIN
    bool mQtKeyWasThere = true;
#endif
};

void tst_SystemFileDialog::initTestCase()
{
#ifdef Q_OS_WIN
    mQtKeyWasThere = qtKeyExists();
#endif
    // As the program does at its start, before the first dialog: every dialog notes its history
    // as it goes, even one never shown.
    mQtSettings = std::make_unique<editor::TemporaryQtSettings>();
}

void tst_SystemFileDialog::init()
{
    mFolder = std::make_unique<testsupport::CurrentFolder>();
    QVERIFY(mFolder->isValid());
}

void tst_SystemFileDialog::cleanup()
{
    mFolder.reset();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

void tst_SystemFileDialog::platformChooser_data()
{
    QTest::addColumn<bool>("qtDialogsAsked");
    QTest::addColumn<bool>("systemDialog");
#ifdef Q_OS_WIN
    QTest::newRow("Windows") << false << true;
#else
    QTest::newRow("Linux") << false << false;
#endif
    QTest::newRow("Qt's dialogs asked for") << true << false;
}

void tst_SystemFileDialog::platformChooser()
{
    QFETCH(bool, qtDialogsAsked);
    QFETCH(bool, systemDialog);

    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, qtDialogsAsked);
    const std::unique_ptr<editor::FileChooser> chooser = editor::createFileChooser(nullptr);
    QVERIFY(chooser);
    // Qt's dialog is DialogFileChooser's; the system's has a chooser of its own.
    const editor::FileChooser &made = *chooser;
    QCOMPARE(typeid(made) != typeid(editor::DialogFileChooser), systemDialog);
}

void tst_SystemFileDialog::notesOutsideTheFolderGo()
{
#ifdef Q_OS_WIN
    // Only a test Wine prefix may have its registry changed.
    if (!underWine())
        QSKIP("Needs Wine: on Windows this would change the user's registry");
    if (mQtKeyWasThere)
        QSKIP("HKEY_CURRENT_USER\\Software\\QtProject was there before: it is not the program's");
    // Qt's file dialog notes its history so: in the registry, whatever folder is set.
    const auto noteAsQtDoes = [] {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///C:/"));
    };
    {
        const editor::TemporaryQtSettings qtSettings;
        // The dialogs of the tests before noted theirs; a new TemporaryQtSettings takes them.
        QVERIFY(!qtKeyExists());
        noteAsQtDoes();
        QVERIFY(qtKeyExists());
        editor::TemporaryQtSettings::removeSystemNotes();
        QVERIFY(!qtKeyExists());
        noteAsQtDoes();
        QVERIFY(qtKeyExists());
    }
    // The end of the run takes them too.
    QVERIFY(!qtKeyExists());
#else
    QSKIP("Qt's settings are files here, which go to TemporaryQtSettings' folder");
#endif
}

QTEST_MAIN(tst_SystemFileDialog)
#include "tst_systemfiledialog.moc"
