/*
 * Checks the message shown when the program's start fails: which error number an exception gets,
 * and which description goes with a number. The first test drives editor::runStartup with
 * functions that throw and reads what a scripted prompter recorded. The text tests call
 * editor::startupErrorText directly and cut the description out with descriptionIn(), to compare
 * it with the C runtime's text or, on Windows, to check its form.
 */
#include "startup.h"
#include "scriptedprompter.h"

#include <QTest>

#include <cerrno>
#include <cstring>
#include <new>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using testsupport::Prompt;
using testsupport::ScriptedPrompter;

// Lets std::error_code be the type of a test data column, which addColumn and QFETCH need; it has
// to stand outside any namespace and before its first use.
Q_DECLARE_METATYPE(std::error_code)

namespace {

/** The text the start-up message shows after "Error: <number> !  ", without the " ." after it. */
QString descriptionIn(const QString &text, int number)
{
    const QString start = QStringLiteral("Error: %1 !  ").arg(number);
    // A text of another shape gives a marker beginning with '<', which callers can test for and
    // which shows the whole text when a comparison fails.
    if (!text.startsWith(start) || !text.endsWith(QLatin1String(" .")))
        return QStringLiteral("<not a start-up message: %1>").arg(text);
    // The 2 is the length of " .". For number 2, "Error: 2 !  No such file ." gives "No such
    // file".
    return text.mid(start.size(), text.size() - start.size() - 2);
}

} // namespace

class tst_StartupError : public QObject
{
    Q_OBJECT

private slots:
    void failuresAreNumberedAsTheSystemDoes();
    void cRuntimeNumbersKeepItsTexts_data();
    void cRuntimeNumbersKeepItsTexts();
    void windowsNumbersGetWindowsTexts_data();
    void windowsNumbersGetWindowsTexts();
};

void tst_StartupError::failuresAreNumberedAsTheSystemDoes()
{
    ScriptedPrompter outOfMemory;
    QVERIFY(!editor::runStartup(outOfMemory, [] { throw std::bad_alloc(); }));
    ScriptedPrompter unexplained;
    // This exception carries no error code, so the number has to come from unexplainedError().
    QVERIFY(!editor::runStartup(unexplained, [] { throw std::runtime_error("no reason"); }));
#ifdef Q_OS_WIN
    const std::error_code memory(ERROR_NOT_ENOUGH_MEMORY, std::system_category());
    const std::error_code other(ERROR_INTERNAL_ERROR, std::system_category());
#else
    // Error codes are equal only if both number and category match, so the expected category
    // differs between the systems too.
    const std::error_code memory(ENOMEM, std::generic_category());
    const std::error_code other(ENOTRECOVERABLE, std::generic_category());
#endif
    QCOMPARE(editor::outOfMemoryError(), memory);
    QCOMPARE(editor::unexplainedError(), other);
    // Comparing the whole list also proves that there was exactly one prompt.
    QCOMPARE(outOfMemory.prompts,
             QList<Prompt>({{Prompt::Ok, "Error", editor::startupErrorText(memory)}}));
    QCOMPARE(unexplained.prompts,
             QList<Prompt>({{Prompt::Ok, "Error", editor::startupErrorText(other)}}));
    // Both sides above come from startupErrorText(), so this checks separately that the message
    // has the expected form and number.
    QVERIFY(!descriptionIn(outOfMemory.prompts.first().text, memory.value()).startsWith('<'));
}

void tst_StartupError::cRuntimeNumbersKeepItsTexts_data()
{
    QTest::addColumn<std::error_code>("error");
    // make_error_code() gives the generic category, so these are the C runtime's numbers on
    // Windows as well.
    QTest::newRow("no such file") << std::make_error_code(std::errc::no_such_file_or_directory);
    QTest::newRow("permission denied") << std::make_error_code(std::errc::permission_denied);
    QTest::newRow("no space") << std::make_error_code(std::errc::no_space_on_device);
#ifndef Q_OS_WIN
    // Here the system's own numbers are the C library's too.
    QTest::newRow("system's number") << std::error_code(EROFS, std::system_category());
#endif
}

void tst_StartupError::cRuntimeNumbersKeepItsTexts()
{
    QFETCH(std::error_code, error);
    const QString text = editor::startupErrorText(error);
    // strerror() answers in the locale's encoding and may reuse its buffer, so the text is
    // converted to a QString at once.
    QCOMPARE(descriptionIn(text, error.value()),
             QString::fromLocal8Bit(std::strerror(error.value())));
}

void tst_StartupError::windowsNumbersGetWindowsTexts_data()
{
    QTest::addColumn<int>("number");
#ifdef Q_OS_WIN
    QTest::newRow("file not found") << int(ERROR_FILE_NOT_FOUND);
    QTest::newRow("access denied") << int(ERROR_ACCESS_DENIED);
    QTest::newRow("not enough memory") << int(ERROR_NOT_ENOUGH_MEMORY);
    QTest::newRow("disk full") << int(ERROR_DISK_FULL);
    // Windows' text has placeholders ("Insert %2 … into drive %1"), which stay as they are.
    QTest::newRow("wrong disk") << int(ERROR_WRONG_DISK);
#else
    // Only fills the table: the test skips here without reading the number.
    QTest::newRow("not Windows") << 0;
#endif
}

void tst_StartupError::windowsNumbersGetWindowsTexts()
{
#ifdef Q_OS_WIN
    QFETCH(int, number);
    // The category decides how the number is read: 5 is "access denied" to Windows but an
    // input/output error to the C runtime.
    const std::error_code error(number, std::system_category());
    const QString description = descriptionIn(editor::startupErrorText(error), number);
    QVERIFY2(!description.isEmpty() && !description.startsWith('<'), qPrintable(description));
    // One line, ending where the message puts its own " .".
    QVERIFY2(!description.contains('\r') && !description.contains('\n'), qPrintable(description));
    // A raw text like "Access is denied.\r\n" would fail these checks; "Access is denied" passes.
    QVERIFY2(description == description.trimmed(), qPrintable(description));
    QVERIFY2(!description.endsWith('.'), qPrintable(description));
    // libstdc++'s answer when it finds no text.
    QVERIFY2(description != QLatin1String("Unknown error code"), qPrintable(description));
    // Not the C runtime's text for the same number.
    QVERIFY2(description != QString::fromLocal8Bit(std::strerror(number)), qPrintable(description));
#else
    QSKIP("Windows' own error numbers exist on Windows alone");
#endif
}

// No application object is needed, as the tests handle only error codes, strings and a scripted
// prompter.
QTEST_APPLESS_MAIN(tst_StartupError)
#include "tst_startuperror.moc"
