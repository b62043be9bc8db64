#include "windowparts.h"

#include "windowfont.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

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

/** The frame a window manager put around one of the program's windows last; none before. */
QMargins &lastFrameSeen()
{
    static QMargins margins;
    return margins;
}

/** The frame the window has, or will have once a window manager has framed it. */
QMargins expectedFrame(QWidget *window)
{
    if (QWindow *handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull()) {
            lastFrameSeen() = margins;
            return margins;
        }
    }
    return lastFrameSeen();
}

/**
 * Where a stretch of a rectangle (its left and width, or its top and height) starts once moved to
 * lie inside the same stretch of an area; where it is longer, its start goes to the area's.
 */
int startInto(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength || start < areaStart)
        return areaStart;
    if (start + length > areaStart + areaLength)
        return areaStart + areaLength - length;
    return start;
}

/**
 * Checks the window's place once more when it is on the screen, where a window manager has
 * framed it and the frame's size is known.
 */
class ScreenKeeper : public QObject
{
public:
    static ScreenKeeper *of(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (auto *keeper = dynamic_cast<ScreenKeeper *>(child))
                return keeper;
        }
        return new ScreenKeeper(window);
    }

    /** The window's next exposure checks it. */
    void arm()
    {
        QWindow *handle = mWindow->windowHandle();
        if (handle && handle != mHandle) {
            mHandle = handle;
            handle->installEventFilter(this);
        }
        mArmed = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (mArmed && watched == mHandle && event->type() == QEvent::Expose
            && mHandle->isExposed()) {
            mArmed = false;
            keepOnScreen(mWindow);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit ScreenKeeper(QWidget *window)
        : QObject(window)
        , mWindow(window)
    { }

    QWidget *mWindow;
    QPointer<QWindow> mHandle;
    bool mArmed = false;
};

/**
 * A label that draws its text as QLabel does, but keeps it as far from its border on the right as
 * on the left, where QLabel would let it run up to the border.
 */
class BorderedLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
        style()->drawItemText(&painter, labelTextRect(this), flags, palette(), isEnabled(), text(),
                              foregroundRole());
    }
};

} // namespace

QLabel *createBorderedLabel(QWidget *parent, const char *name, const QRect &place)
{
    auto *label = new BorderedLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    fitLabel(label);
    return label;
}

QPushButton *createButton(QWidget *parent, const char *name, const QString &text,
                          const QRect &place)
{
    auto *button = new PushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    fitButton(button);
    return button;
}

void placeClientArea(QWidget *window, const QPoint &place)
{
    // move() would place the frame there once a window manager has framed the window.
    window->setGeometry(QRect(place, window->size()));
}

QRect movedInto(const QRect &rect, const QRect &area)
{
    return QRect(QPoint(startInto(rect.left(), rect.width(), area.left(), area.width()),
                        startInto(rect.top(), rect.height(), area.top(), area.height())),
                 rect.size());
}

void keepOnScreen(QWidget *window)
{
    const QRect client = window->geometry();
    const QRect frame = client.marginsAdded(expectedFrame(window));
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QPoint offset = movedInto(frame, screen->availableGeometry()).topLeft() - frame.topLeft();
    if (!offset.isNull())
        window->setGeometry(client.translated(offset));
}

void showWindow(QWidget *window)
{
    // Its native window now, whose frame Windows knows before it is shown; a window manager on
    // X11 tells it only once the window is on the screen.
    window->winId();
    ScreenKeeper::of(window)->arm();
    keepOnScreen(window);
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
