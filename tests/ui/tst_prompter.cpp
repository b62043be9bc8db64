/*
 * Opens the program's message boxes and checks their look, text, answers and place on the screen.
 * A modal box blocks its caller, so the tests that run one first leave a callback with
 * whenBoxOpens; it runs inside the box's own event loop, notes what it sees and closes the box.
 * The notes are compared after the blocking call has returned. The other tests build a box with
 * createMessageBox and look at it without running it, and the last one uses a scripted prompter
 * that opens no box.
 */
#include "prompter.h"
#include "scriptedprompter.h"
#include "windowmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

/** The program's style, with the standard buttons' icons that some platform themes ask for. */
class ButtonIconStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // This one hint is forced on; the rest must go on to the real style, or the boxes would be
        // laid out differently from the program's.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

/** Gives the program that style while it lives, then the one it had before. */
class ButtonIconStyleInUse
{
public:
    // QApplication takes ownership of the new style and deletes the one it replaces.
    ButtonIconStyleInUse() { QApplication::setStyle(new ButtonIconStyle); }
    ~ButtonIconStyleInUse() { QApplication::setStyle(mPrevious); }
    // A copy would set the earlier style back a second time, at a moment of its own.
    ButtonIconStyleInUse(const ButtonIconStyleInUse &) = delete;
    ButtonIconStyleInUse &operator=(const ButtonIconStyleInUse &) = delete;

private:
    // Member initialisers run before the constructor's body, so this still reads the old style. It
    // keeps the name, not the pointer, because the old style object does not survive setStyle.
    QString mPrevious = QApplication::style()->name();
};

/** A window of the program's kind at a place of its own; false if it does not get there. */
bool showAt(QWidget &window, const QRect &place, bool framed)
{
    // The fixed size leaves a window manager no room to resize the window, and setGeometry places
    // the area inside the frame.
    window.setFixedSize(place.size());
    window.setGeometry(place);
    window.show();
    return testsupport::waitUntilPlaced(&window, framed);
}

} // namespace

class tst_Prompter : public QObject
{
    Q_OBJECT

private slots:
    void boxLooksAsDesigned_data();
    void boxLooksAsDesigned();
    void textIsPlainWithLineBreaks();
    void answers_data();
    void answers();
    void informShowsOneOkButton();
    void buttonsShowTextAlone_data();
    void buttonsShowTextAlone();
    void boxStandsOverItsWindow_data();
    void boxStandsOverItsWindow();
    void windowsPrompterPassesOn();

private:
    /** Runs `act` on the message box once it is open and modal. */
    static void whenBoxOpens(std::function<void(QMessageBox *)> act);
};

// Call this before the call that blocks. The timer is on the heap because it outlives this
// function, and the box's event loop drives it. Callers capture their locals by reference, which
// holds only because the box is closed, and the blocking call over, before those locals go. So
// `act` has to close the box.
void tst_Prompter::whenBoxOpens(std::function<void(QMessageBox *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // With no modal widget, or one that is not a message box, the cast gives null and the next
        // tick tries again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs: `act` may wait in an event loop of its own, where another
            // tick would start it again on the same box. The timer is inside its own signal here,
            // so it may only be deleted later.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start();
}

void tst_Prompter::boxLooksAsDesigned_data()
{
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<QStringList>("buttonTexts");

    // text() returns the label with its ampersand, the mark of the shortcut letter, so the
    // expected texts carry it too.
    QTest::newRow("question") << true << QStringList {"&Ja", "&Nein"};
    QTest::newRow("message") << false << QStringList {"OK"};
}

void tst_Prompter::boxLooksAsDesigned()
{
    QFETCH(bool, yesNo);
    QFETCH(QStringList, buttonTexts);

    const auto buttons = yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    auto box = ui::createMessageBox(nullptr, "Füllen", "Sind sie sicher?", buttons);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->windowTitle(), QString("Füllen"));
    QCOMPARE(box->text(), QString("Sind sie sicher?"));

    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    // Both lists are sorted, so the order in which the box lists its buttons does not matter. The
    // expected texts are sorted in a copy, as the first entry of buttonTexts still has to name the
    // default button.
    texts.sort();
    QStringList expected = buttonTexts;
    expected.sort();
    QCOMPARE(texts, expected);

    // The first button is the default one, so Return answers with it.
    QCOMPARE(box->defaultButton()->text(), buttonTexts.first());
    if (yesNo)
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
}

void tst_Prompter::textIsPlainWithLineBreaks()
{
    // A lone CR and a CR LF pair must each become one line feed; turning CR and LF separately
    // would leave a blank line before "drei". The <b> must stay as three visible characters.
    auto box = ui::createMessageBox(nullptr, "Fehler", "Die Datei <b>x.KVR\rzwei\r\ndrei",
                                    QMessageBox::Ok);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QString("Die Datei <b>x.KVR\nzwei\ndrei"));
    box->show();
    // The box's own property is not what gets drawn, so the label that shows the text is checked
    // as well. It is found by how its text begins, since a box can hold other labels.
    const auto labels = box->findChildren<QLabel *>();
    const auto shown = std::find_if(labels.begin(), labels.end(), [](QLabel *label) {
        return label->text().startsWith("Die Datei");
    });
    QVERIFY(shown != labels.end());
    QCOMPARE((*shown)->textFormat(), Qt::PlainText);
}

void tst_Prompter::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");

    QTest::newRow("click Ja") << "yes" << true;
    QTest::newRow("click Nein") << "no" << false;
    QTest::newRow("Return takes the default") << "return" << true;
#ifdef Q_OS_WIN
    // As Windows' own Yes/No box: Esc and the close box do nothing, the buttons answer.
    QTest::newRow("Esc and closing are no answer") << "escape" << true;
#else
    QTest::newRow("Esc says no") << "escape" << false;
#endif
}

void tst_Prompter::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, expected);

    // Noted in the callback and compared at the end, because a failing QCOMPARE inside the lambda
    // would leave only the lambda.
    QString seenTitle;
#ifdef Q_OS_WIN
    bool escapeLeftBox = false;
    bool closeLeftBox = false;
#endif
    whenBoxOpens([&](QMessageBox *box) {
        seenTitle = box->windowTitle();
        if (how == "yes")
            box->button(QMessageBox::Yes)->click();
        else if (how == "no")
            box->button(QMessageBox::No)->click();
        else if (how == "return")
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::keyClick(box, Qt::Key_Escape);
#ifdef Q_OS_WIN
        // Esc was sent just above. The box must survive it and then close(), after which Yes ends
        // the box; that click is why this row expects true.
        if (how == "escape") {
            escapeLeftBox = box->isVisible();
            box->close();
            closeLeftBox = box->isVisible();
            box->button(QMessageBox::Yes)->click();
        }
#endif
    });
    ui::MessageBoxPrompter prompter;
    QCOMPARE(prompter.askYesNo("Ende", "Wollen sie wirklich schon dieses Programm beenden?"),
             expected);
    QCOMPARE(seenTitle, QString("Ende"));
#ifdef Q_OS_WIN
    if (how == "escape") {
        QVERIFY(escapeLeftBox);
        QVERIFY(closeLeftBox);
    }
#endif
}

void tst_Prompter::informShowsOneOkButton()
{
    QString seenText;
    // No box has -1 buttons, so a callback that never ran cannot pass for a right count.
    int buttonCount = -1;
    whenBoxOpens([&](QMessageBox *box) {
        seenText = box->text();
        buttonCount = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    ui::MessageBoxPrompter prompter;
    prompter.inform("Über", "a\r\rb");
    QCOMPARE(seenText, QString("a\n\nb"));
    QCOMPARE(buttonCount, 1);
}

void tst_Prompter::buttonsShowTextAlone_data()
{
    QTest::addColumn<bool>("yesNo");
    QTest::newRow("question") << true;
    QTest::newRow("message") << false;
}

void tst_Prompter::buttonsShowTextAlone()
{
    QFETCH(bool, yesNo);

    // In place before the box is made, since the style is asked while the buttons are created.
    // Declared first, it is also destroyed last, after the box.
    const ButtonIconStyleInUse style;
    const auto buttons = yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    auto box = ui::createMessageBox(nullptr, "Füllen", "Sind sie sicher?", buttons);
    QCOMPARE(box->buttons().size(), yesNo ? 2 : 1);
    for (QAbstractButton *button : box->buttons())
        QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
    // Looked at again once shown, because widgets are polished by the style at their first show.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    for (QAbstractButton *button : box->buttons())
        QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
}

void tst_Prompter::boxStandsOverItsWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("windowManager");

    for (const char *how : {"created for the window", "asked through the window's prompter",
                            "asked through the window's prompter, another window active"}) {
        QTest::addRow("%s", how) << QString(how) << false;
#ifdef Q_OS_UNIX
        QTest::addRow("%s, openbox", how) << QString(how) << true;
#endif
    }
}

void tst_Prompter::boxStandsOverItsWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, windowManager);

    if (QGuiApplication::platformName() == "wayland")
        QSKIP("Wayland places windows itself");
    // Declared before the windows, so that it is destroyed after them.
    testsupport::WindowManager manager;
    if (windowManager) {
        const QString missing = testsupport::noWindowManager();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(manager.start());
    }

    QWidget window;
    // Spans x 137 to 463 and y 128 to 476, so its centre is (300, 302).
    QVERIFY(showAt(window, QRect(137, 128, 327, 349), windowManager));
    QWidget other;
    if (how.endsWith("another window active")) {
        // Clear of the first window, with its centre at (699, 474): a box placed over the active
        // window instead would be 399 pixels off across and 172 down.
        QVERIFY(showAt(other, QRect(600, 400, 200, 150), windowManager));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }

    // Stays invalid if the box is never placed, which the check after the call catches. The
    // callback closes the box either way, or the call would not return.
    QRect seen;
    whenBoxOpens([&](QMessageBox *box) {
        if (testsupport::waitUntilPlaced(box, windowManager))
            seen = box->geometry();
        box->escapeButton()->click();
    });
    if (how == "created for the window") {
        auto box = ui::createMessageBox(&window, "Hinweis", "Daten wurden abgespeichert.",
                                        QMessageBox::Ok);
        box->exec();
    } else {
        ui::MessageBoxPrompter program;
        program.forWindow(&window)->inform("Hinweis", "Daten wurden abgespeichert.");
    }

    QVERIFY(seen.isValid());
    // Both rectangles leave out the frame. The distance is the sum of both directions, which
    // leaves room for rounding: (1, -1) gives 2 and passes, (2, 1) gives 3 and fails.
    const QPoint offset = seen.center() - window.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QString("%1,%2 off the centre").arg(offset.x()).arg(offset.y())));
}

void tst_Prompter::windowsPrompterPassesOn()
{
    testsupport::ScriptedPrompter program;
    // Answers are used up in order by the questions alone: the message between them takes none, so
    // the second question gets false.
    program.answer({true, false});
    QWidget window;
    const std::unique_ptr<ui::Prompter> own = program.forWindow(&window);
    QVERIFY(own->askYesNo("Füllen", "Sind sie sicher?"));
    // The CR arrives unchanged, as line breaks are converted where the box is made and not on the
    // way there.
    own->inform("Hilfe", "a\rb");
    QVERIFY(!own->askYesNo("Lehren", "Sind sie sicher?"));
    QCOMPARE(program.prompts,
             QList<testsupport::Prompt>(
                     {{testsupport::Prompt::YesNo, "Füllen", "Sind sie sicher?"},
                      {testsupport::Prompt::Ok, "Hilfe", "a\rb"},
                      {testsupport::Prompt::YesNo, "Lehren", "Sind sie sicher?"}}));
}

QTEST_MAIN(tst_Prompter)
#include "tst_prompter.moc"
