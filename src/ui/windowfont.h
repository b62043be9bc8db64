#pragma once

#include <QFont>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace ui {

/**
 * The size, in logical pixels, the windows' places were drawn for: 8.25 pt at 96 DPI. In pixels
 * and not in points, so that the texts grow with the places when the display is scaled, and
 * neither the desktop's font size nor its DPI setting moves them against each other.
 */
constexpr int LayoutFontPixels = 11;
/** No text is shrunk below this size (6 pt at 96 DPI) to make it fit. */
constexpr int SmallestFontPixels = 8;
/** Room a button keeps free on either side of its text. */
constexpr int ButtonTextRoom = 2;
/** fitLabel's lines for a label whose whole text must show. */
constexpr int WholeText = 0;

/**
 * The font the windows' places were drawn for: "MS Sans Serif" where it is installed, else the
 * desktop's own family, at LayoutFontPixels.
 */
QFont layoutFont();

/**
 * Where a label of createBorderedLabel lays out its text: inside its border, indented as QLabel
 * indents from the borders it aligns the text to, and as far from the border on the right.
 */
QRect labelTextRect(const QLabel *label);

/** Gives the window the layout font, which its controls take over; call before making them. */
void useLayoutFont(QWidget *window);

/**
 * Gives the control its parent's font, then smaller ones, a pixel at a time, until fits() holds
 * or SmallestFontPixels is reached.
 */
void shrinkFontToFit(QWidget *control, const std::function<bool()> &fits);

/** Shrinks the button's font until its text fits on one line, with room on either side. */
void fitButton(QPushButton *button);

/**
 * Shrinks the font of a label of createBorderedLabel until no word of its text is cut at the
 * right and, with WholeText, all of its text fits, or else the first `lines` lines fit whole,
 * whatever its text.
 */
void fitLabel(QLabel *label, int lines = WholeText);

/** Shrinks the list's font until its entries fit its width beside a vertical scroll bar. */
void fitList(QListWidget *list);

} // namespace ui
