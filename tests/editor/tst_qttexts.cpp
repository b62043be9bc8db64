/*
 * Checks that Qt's own texts come out in German. The first test reads the qtbase_de catalogue
 * straight from the path built into the program; the others run app::installGermanQtTexts on the
 * application and compare the key names that menus show.
 */
#include "qttranslation.h"

#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QTest>
#include <QTranslator>

class tst_QtTexts : public QObject
{
    Q_OBJECT

private slots:
    void builtInCopyIsGerman();
    void menuKeysAreGerman_data();
    void menuKeysAreGerman();
};

void tst_QtTexts::builtInCopyIsGerman()
{
    const QString builtIn = QString::fromLatin1(app::BuiltInQtTexts);
    if (!QFile::exists(builtIn + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Built without Qt's German texts (Debian: qt6-translations-l10n)");
    // Stays local and is not installed, so this test looks at the built-in file alone and leaves
    // the application's texts as they were.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qtbase_de"), builtIn));
    QCOMPARE(translator.translate("QShortcut", "Ctrl"), QString("Strg"));
}

void tst_QtTexts::menuKeysAreGerman_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    // The test adds Ctrl to the key: Key_N becomes "Strg+N", where untranslated text would read
    // "Ctrl+N".
    QTest::newRow("Neu") << int(Qt::Key_N) << "Strg+N";
    QTest::newRow("Laden") << int(Qt::Key_L) << "Strg+L";
    QTest::newRow("Speichern") << int(Qt::Key_S) << "Strg+S";
    QTest::newRow("Beenden") << int(Qt::Key_E) << "Strg+E";
    QTest::newRow("Hilfe") << int(Qt::Key_H) << "Strg+H";
    QTest::newRow("Über") << int(Qt::Key_U) << "Strg+U";
}

void tst_QtTexts::menuKeysAreGerman()
{
    QFETCH(int, key);
    QFETCH(QString, shown);
    // Static, so the installation runs once, with the first row, and its result decides for the
    // later rows too.
    static const bool installed = app::installGermanQtTexts(*QCoreApplication::instance());
    if (!installed)
        QSKIP("Neither the system nor the program has Qt's German texts (qt6-translations-l10n)");
    // As the menus show them.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key(key)).toString(QKeySequence::NativeText), shown);
}

QTEST_MAIN(tst_QtTexts)
#include "tst_qttexts.moc"
