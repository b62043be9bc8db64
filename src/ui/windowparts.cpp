#include "windowparts.h"

#include <QLabel>
#include <QPushButton>

namespace ui {

QLabel *createBorderedLabel(QWidget *parent, const char *name, const QRect &place)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QPushButton *createButton(QWidget *parent, const char *name, const QString &text,
                          const QRect &place)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

void showWindow(QWidget *window)
{
    window->show();
    window->activateWindow();
}

} // namespace ui
