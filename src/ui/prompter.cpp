#include "prompter.h"

#include <QApplication>
#include <QPushButton>

namespace ui {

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
    auto box =
            std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, QString(), buttons, parent);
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

    if (buttons.testFlag(QMessageBox::Yes)) {
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

void MessageBoxPrompter::inform(const QString &title, const QString &text)
{
    auto box = createMessageBox(QApplication::activeWindow(), title, text, QMessageBox::Ok);
    box->exec();
}

bool MessageBoxPrompter::askYesNo(const QString &title, const QString &text)
{
    auto box = createMessageBox(QApplication::activeWindow(), title, text,
                                QMessageBox::Yes | QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

} // namespace ui
