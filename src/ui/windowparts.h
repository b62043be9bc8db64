#pragma once

#include <Qt>

class QLabel;
class QPoint;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace ui {

/**
 * A fixed window with a close box and neither minimise nor maximise button. On Windows a fixed
 * size alone keeps the sizing frame; the dialog hint gives the single fixed border instead (other
 * platforms ignore it).
 */
constexpr Qt::WindowFlags FixedWindowFlags = Qt::Window | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint;

/**
 * A label with a single border that shows its text as plain text from the top-left corner and
 * wraps it at words; file names in it are never read as markup. It keeps its text as far from
 * the border on the right as on the left.
 */
QLabel *createBorderedLabel(QWidget *parent, const char *name, const QRect &place);

/**
 * A push button that Enter presses as well as Space, while it has the focus; its font is its
 * parent's, or smaller where its text would not fit.
 */
QPushButton *createButton(QWidget *parent, const char *name, const QString &text,
                          const QRect &place);

/**
 * Puts the window's client area, without the frame a window manager adds, at the place on the
 * screen; called once the window's size is fixed, before it is first shown.
 */
void placeClientArea(QWidget *window, const QPoint &place);

/**
 * `rect` moved just enough to lie inside `area`; where it is wider or taller than `area`, its
 * left or top edge goes to the area's. A rectangle that lies inside stays where it is.
 */
QRect movedInto(const QRect &rect, const QRect &area);

/**
 * Moves a window whose frame would reach outside the available area of its screen (without
 * panels and docks) just enough to lie inside it; where it is larger than that area, its top-left
 * corner goes to the area's. A window that lies inside stays where it is.
 */
void keepOnScreen(QWidget *window);

/**
 * Shows a window that was hidden and makes it the active one, inside the screen: before it is
 * shown with the frame it is expected to get, and again once its real frame is known. Active, it
 * has the keyboard at once, also where no window manager would give it.
 */
void showWindow(QWidget *window);

/**
 * Gives the keyboard focus back to the window of `widget`, if it is still shown, once a modal box
 * or dialog over it has closed. A window manager does that by itself; without one the X server
 * gives the focus to the screen's root window, and every key went nowhere until a click.
 */
void takeBackFocus(QWidget *widget);

} // namespace ui
