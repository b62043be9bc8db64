#include "filechooser.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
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
    void qtSettingsGoNowhere();

private:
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
    editor::discardQtSettings();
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

void tst_SystemFileDialog::qtSettingsGoNowhere()
{
#ifdef Q_OS_WIN
    // Qt's settings go to the registry here: only a test Wine prefix's may change.
    if (!underWine())
        QSKIP("Needs Wine: on Windows this would change the user's registry");
    if (mQtKeyWasThere)
        QSKIP("HKEY_CURRENT_USER\\Software\\QtProject was there before: it is not the program's");
#endif
    const QStringList homeBefore = testsupport::namesBelow(QDir::homePath());
    // Qt's file dialog notes its history, folder and view as it goes, even one never shown, and
    // so.
    editor::createFileDialog(nullptr, QFileDialog::AcceptSave, mFolder->path()).reset();
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("FileDialog/lastVisited"),
                          QUrl::fromLocalFile(mFolder->path()).toString());
        settings.sync();
#ifdef Q_OS_WIN
        // The registry takes no folder.
        QVERIFY(qtKeyExists());
#else
        QCOMPARE(settings.status(), QSettings::AccessError);
        QVERIFY2(settings.fileName().startsWith(editor::qtSettingsNowhere() + '/'),
                 qPrintable(settings.fileName()));
        QVERIFY(!QFileInfo::exists(settings.fileName()));
#endif
    }
    // As after each of Qt's dialogs.
    editor::removeQtDialogNotes();
#ifdef Q_OS_WIN
    QVERIFY(!qtKeyExists());
#endif

    // The next dialog finds nothing (on Windows Qt makes the empty key as it reads), and nothing
    // is left anywhere once it has gone.
    QCOMPARE(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).allKeys(), QStringList());
    editor::removeQtDialogNotes();
    QCOMPARE(testsupport::namesBelow(QDir::homePath()), homeBefore);
#ifdef Q_OS_WIN
    QVERIFY(!qtKeyExists());
#endif
}

QTEST_MAIN(tst_SystemFileDialog)
#include "tst_systemfiledialog.moc"
