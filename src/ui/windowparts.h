#pragma once

#include <Qt>

class QLabel;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace ui {

/** A fixed window with a close box and neither minimise nor maximise button. */
constexpr Qt::WindowFlags FixedWindowFlags = Qt::Window | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

/**
 * A label with a single border that shows its text as plain text from the top-left corner and
 * wraps it at words; file names in it are never read as markup.
 */
QLabel *createBorderedLabel(QWidget *parent, const char *name, const QRect &place);

QPushButton *createButton(QWidget *parent, const char *name, const QString &text,
                          const QRect &place);

/** Shows a window that was hidden and makes it the active one. */
void showWindow(QWidget *window);

} // namespace ui
