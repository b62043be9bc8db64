#include "prompter.h"

#include "windowparts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ui {

namespace {

/** Passes every message on to the prompter it was made from. */
class PassingPrompter : public Prompter
{
public:
    explicit PassingPrompter(Prompter &prompter)
        : mPrompter(prompter)
    { }

    void inform(const QString &title, const QString &text) override
    {
        mPrompter.inform(title, text);
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        return mPrompter.askYesNo(title, text);
    }

private:
    Prompter &mPrompter;
};

/**
 * A box that stands centred over its parent's window, with or without a window manager. One that
 * requires an answer takes neither Esc nor its close box, which is greyed on Windows, as the
 * system's own Yes/No box does: only its buttons answer.
 */
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    void requireAnswer() { mAnswerRequired = true; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (mAnswerRequired && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (mAnswerRequired) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

    void showEvent(QShowEvent *event) override
    {
        // QMessageBox fixes its size here, and QDialog moves the frame to where it guesses the
        // box would be centred: without a window manager 10 and 40 pixels off.
        QMessageBox::showEvent(event);
        if (mAnswerRequired)
            disableCloseBox();
        if (event->spontaneous() || !parentWidget())
            return;
        const QWidget *window = parentWidget()->window();
        QRect place(QPoint(), size());
        place.moveCenter(window->geometry().center());
        if (const QScreen *screen = window->screen())
            place = movedInto(place, screen->availableGeometry());
        // The box is not on the screen yet; setGeometry places its client area, not its frame.
        setGeometry(place);
    }

private:
    void disableCloseBox()
    {
#ifdef Q_OS_WIN
        // QMessageBox enables the close item of the system menu for a box with a No button.
        if (const HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE))
            ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
#endif
    }

    bool mAnswerRequired = false;
};

} // namespace

std::unique_ptr<Prompter> Prompter::forWindow(QWidget *)
{
    return std::make_unique<PassingPrompter>(*this);
}

QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, const QString &title,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<CentredMessageBox>(QMessageBox::NoIcon, title, QString(), buttons,
                                                   parent);
    // File names must never be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));

    // The program's buttons are German whatever the system's language is.
    if (auto *yes = box->button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Ja"));
    if (auto *no = box->button(QMessageBox::No))
        no->setText(QStringLiteral("&Nein"));
    if (auto *ok = box->button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    // Some platform themes give the standard buttons icons; these show their text alone.
    for (QAbstractButton *button : box->buttons())
        button->setIcon(QIcon());

    if (buttons.testFlag(QMessageBox::Yes)) {
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
#ifdef Q_OS_WIN
        // Windows' own Yes/No box has no way out but its two buttons.
        box->requireAnswer();
#endif
    } else {
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

MessageBoxPrompter::MessageBoxPrompter(QWidget *window)
    : mWindow(window)
{ }

QWidget *MessageBoxPrompter::owner() const
{
    // After a dialog has closed, or while the program is in the background, no window is active.
    return mWindow ? mWindow : QApplication::activeWindow();
}

void MessageBoxPrompter::inform(const QString &title, const QString &text)
{
    const QPointer<QWidget> window = owner();
    auto box = createMessageBox(window, title, text, QMessageBox::Ok);
    box->exec();
    box.reset();
    takeBackFocus(window);
}

bool MessageBoxPrompter::askYesNo(const QString &title, const QString &text)
{
    const QPointer<QWidget> window = owner();
    auto box = createMessageBox(window, title, text, QMessageBox::Yes | QMessageBox::No);
    const bool yes = box->exec() == QMessageBox::Yes;
    box.reset();
    takeBackFocus(window);
    return yes;
}

std::unique_ptr<Prompter> MessageBoxPrompter::forWindow(QWidget *window)
{
    return std::make_unique<MessageBoxPrompter>(window);
}

} // namespace ui
