#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

namespace ui {

/**
 * Every question and message of the program goes through a Prompter, so that tests can answer
 * them from a script. Texts separate their lines with a lone CR, as the program writes them.
 */
class Prompter
{
public:
    virtual ~Prompter() = default;

    /** A message with one OK button. */
    virtual void inform(const QString &title, const QString &text) = 0;
    /** A question with Yes and No; true for Yes. */
    virtual bool askYesNo(const QString &title, const QString &text) = 0;

    /**
     * The prompter a window asks through, whose boxes belong to that window. This one passes
     * everything on to this prompter, which shows no window of its own.
     */
    virtual std::unique_ptr<Prompter> forWindow(QWidget *window);
};

/**
 * Shows real, modal message boxes, centred over the window they belong to; without one, over
 * the active window.
 */
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *window = nullptr);

    void inform(const QString &title, const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;
    std::unique_ptr<Prompter> forWindow(QWidget *window) override;

private:
    QWidget *owner() const;

    QWidget *mWindow;
};

/**
 * Builds the box MessageBoxPrompter shows: no icon, the title, the text as plain text with its
 * CRs turned into line breaks, German buttons showing their text alone, the first button the
 * default. The box stands centred over the parent's window.
 */
std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, const QString &title,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons);

/** Turns CR LF and lone CR into the line breaks a label understands. */
QString displayText(QString text);

} // namespace ui
