#include "windowparts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ui {

namespace {

class PushButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QPushButton takes Enter only as a dialog's default button; these take it whenever they
        // have the focus. Like Space, a key held down presses once: its repeats would otherwise
        // answer the box the first press opened.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat())
                click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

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
    auto *button = new PushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

void placeClientArea(QWidget *window, const QPoint &place)
{
    // move() would place the frame there once a window manager has framed the window.
    window->setGeometry(QRect(place, window->size()));
}

void showWindow(QWidget *window)
{
    window->show();
    window->activateWindow();
}

void takeBackFocus(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->window();
    if (window->isVisible() && !window->isActiveWindow())
        window->activateWindow();
}

} // namespace ui
