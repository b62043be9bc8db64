#include "editorwindow.h"
#include "filechooser.h"
#include "launcher.h"
#include "prompter.h"
#include "watchdog.h"
#include "windowparts.h"
#include "xtestkeyboard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using testsupport::XTestKeyboard;

namespace {

/** A key typed on the X server, with Ctrl or without. */
struct Key
{
    unsigned long keysym;
    bool control;
};

/**
 * Closes each modal box or dialog the program opens with a key typed on the X server, once the
 * box has the keyboard focus, and notes it by its title ("Dateidialog" for the file dialog). A box
 * that does not get the focus, or that the key does not close, within five seconds is noted as
 * such and closed directly, so that a test fails instead of waiting for good.
 */
class DialogCloser : public QObject
{
public:
    DialogCloser(XTestKeyboard &keyboard)
        : mKeyboard(keyboard)
    {
        connect(&mPoll, &QTimer::timeout, this, &DialogCloser::look);
        mPoll.start(10);
    }

    /** The key that closes the next box. */
    void closeNextWith(unsigned long keysym) { mCloseKey = keysym; }
    const QStringList &seen() const { return mSeen; }

private:
    static QString nameOf(const QWidget *dialog)
    {
        return qobject_cast<const QFileDialog *>(dialog) ? QStringLiteral("Dateidialog")
                                                         : dialog->windowTitle();
    }

    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != mCurrent) {
            mCurrent = modal;
            mSince.start();
            mKeyTyped = false;
        }
        if (!mKeyTyped && modal->isActiveWindow()) {
            mSeen << nameOf(modal);
            mKeyTyped = true;
            mSince.start();
            mKeyboard.type(mCloseKey);
            return;
        }
        if (mSince.elapsed() < 5000)
            return;
        mSeen << nameOf(modal)
                        + (mKeyTyped ? QStringLiteral(" (not closed by its key)")
                                     : QStringLiteral(" (never had the focus)"));
        mCurrent = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    XTestKeyboard &mKeyboard;
    QTimer mPoll;
    QWidget *mCurrent = nullptr;
    QElapsedTimer mSince;
    bool mKeyTyped = false;
    unsigned long mCloseKey = XTestKeyboard::Return;
    QStringList mSeen;
};

} // namespace

Q_DECLARE_METATYPE(Key)

/**
 * On an X server without a window manager, nobody but the program gives its windows the keyboard
 * focus: the editor must take it when it is shown and again when a message box or the file dialog
 * closes, or the keys the user types go nowhere. Keys are typed on the X server (XTEST), so they
 * reach whichever window really has the focus.
 */
class tst_WindowFocus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shortcutsWorkAtOnce_data();
    void shortcutsWorkAtOnce();

private:
    std::unique_ptr<XTestKeyboard> mKeyboard;
    QTemporaryDir mFolder;
};

void tst_WindowFocus::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Keys typed on an X server need one (the _x11 run)");
    mKeyboard = std::make_unique<XTestKeyboard>();
    if (!mKeyboard->error().isEmpty())
        QSKIP(qPrintable(mKeyboard->error()));
    QVERIFY(mFolder.isValid());
    // The file dialog lists the current folder: an empty one of the test's own.
    QVERIFY(QDir::setCurrent(mFolder.path()));
    // Out of the way of every window, so that no key reaches one only by lying under the pointer.
    mKeyboard->movePointer(1020, 764);
}

void tst_WindowFocus::shortcutsWorkAtOnce_data()
{
    QTest::addColumn<std::vector<Key>>("opening");
    QTest::addColumn<unsigned long>("closeKey");
    QTest::addColumn<QStringList>("seenBefore");

    const auto ctrl = [](char c) {
        return Key {XTestKeyboard::letter(c), true};
    };
    QTest::newRow("first showing") << std::vector<Key>() << XTestKeyboard::Return << QStringList();
    QTest::newRow("Über closed by Return")
            << std::vector<Key> {ctrl('u')} << XTestKeyboard::Return << QStringList {"Über"};
    QTest::newRow("Hilfe closed by Esc")
            << std::vector<Key> {ctrl('h')} << XTestKeyboard::Escape << QStringList {"Hilfe"};
    QTest::newRow("Beenden answered No")
            << std::vector<Key> {ctrl('e')} << XTestKeyboard::Escape << QStringList {"Ende"};
    QTest::newRow("Esc in Text1 answered No") << std::vector<Key> {{XTestKeyboard::Escape, false}}
                                              << XTestKeyboard::Escape << QStringList {"Ende"};
    QTest::newRow("Neu answered No")
            << std::vector<Key> {ctrl('n')} << XTestKeyboard::Escape << QStringList {"Neu"};
    QTest::newRow("Laden cancelled")
            << std::vector<Key> {ctrl('l')} << XTestKeyboard::Escape << QStringList {"Dateidialog"};
    QTest::newRow("Speichern cancelled")
            << std::vector<Key> {ctrl('s')} << XTestKeyboard::Escape << QStringList {"Dateidialog"};
    QTest::newRow("two boxes in turn") << std::vector<Key> {ctrl('u'), ctrl('h')}
                                       << XTestKeyboard::Return << QStringList {"Über", "Hilfe"};
}

void tst_WindowFocus::shortcutsWorkAtOnce()
{
    QFETCH(std::vector<Key>, opening);
    QFETCH(unsigned long, closeKey);
    QFETCH(QStringList, seenBefore);
    const testsupport::Watchdog watchdog("shortcutsWorkAtOnce", std::chrono::seconds(60));

    // The program's own file dialog and launcher.
    ui::MessageBoxPrompter prompter;
    const std::unique_ptr<editor::FileChooser> chooser = editor::createFileChooser(nullptr);
    editor::ProcessLauncher launcher;
    editor::EditorWindow window(prompter, *chooser, launcher);
    bool ended = false;
    QObject::connect(&window, &editor::EditorWindow::endRequested, [&ended] { ended = true; });
    window.load();
    DialogCloser closer(*mKeyboard);

    // Shown as the program shows it; nothing clicks into it.
    ui::showWindow(&window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList seen;
    for (const Key &key : opening) {
        closer.closeNextWith(closeKey);
        mKeyboard->type(key.keysym, key.control);
        seen << seenBefore.at(seen.size());
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen(), seen, 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Ctrl+H right away: the help message shows, so the editor had the keys.
    closer.closeNextWith(XTestKeyboard::Return);
    mKeyboard->type(XTestKeyboard::letter('h'), true);
    seen << QStringLiteral("Hilfe");
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen(), seen, 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!ended);
}

QTEST_MAIN(tst_WindowFocus)
#include "tst_windowfocus.moc"
