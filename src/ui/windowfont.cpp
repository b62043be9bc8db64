/*
 * Gives windows one base font and steps it down, control by control, until the text fits the size
 * the control already has. A window takes the layout font first, because every fitting starts
 * again from the parent's font. The functions for buttons, labels and lists each hand
 * shrinkFontToFit a test that measures the control in the font it has at that moment. A control
 * therefore needs its parent, text and geometry before it is fitted.
 */
#include "windowfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {

const QString DesignFamily = QStringLiteral("MS Sans Serif");

// A font set in points reports a pixel size of -1; QFontInfo then gives the size it resolves to.
int pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

QRect labelTextRect(const QLabel *label)
{
    const int margin = label->margin();
    QRect rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent is QLabel's default: with a frame, half the width of an x less the margin.
    // An x 6 pixels wide and no margin give 3.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        // As QLabel indents from the borders it aligns the text to, and from the right one too.
        const Qt::Alignment align = label->alignment();
        rect.adjust(indent, align & Qt::AlignTop ? indent : 0, -indent,
                    align & Qt::AlignBottom ? -indent : 0);
    }
    return rect;
}

QFont layoutFont()
{
    QFont font = QApplication::font();
    if (QFontDatabase::hasFamily(DesignFamily))
        font.setFamilies({DesignFamily});
    font.setPixelSize(LayoutFontPixels);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

void useLayoutFont(QWidget *window)
{
    window->setFont(layoutFont());
}

void shrinkFontToFit(QWidget *control, const std::function<bool()> &fits)
{
    // Starting from the parent's font, not the control's own, lets a control that was shrunk
    // before grow again when it is fitted anew.
    QFont font = control->parentWidget() ? control->parentWidget()->font() : control->font();
    font.setPixelSize(pixelSizeOf(font));
    control->setFont(font);
    // The test reads the control's font, so each size is set before it is asked. From 11 pixels
    // the loop tries 10, 9 and 8, and stays at 8 even where the text still does not fit.
    while (!fits() && font.pixelSize() > SmallestFontPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        control->setFont(font);
    }
}

void fitButton(QPushButton *button)
{
    shrinkFontToFit(button, [button] {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // With TextShowMnemonic the ampersand that marks the shortcut key adds no width of its
        // own.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return text.width() + 2 * ButtonTextRoom <= room.width() && text.height() <= room.height();
    });
}

void fitLabel(QLabel *label, int lines)
{
    shrinkFontToFit(label, [label, lines] {
        const QRect room = labelTextRect(label);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QFontMetrics metrics = label->fontMetrics();
        const QRect text = metrics.boundingRect(room, flags, label->text());
        // Wrapping at words leaves a long word whole, so the bounding box can come out wider than
        // the room.
        if (text.width() > room.width())
            return false;
        if (lines == WholeText)
            return text.height() <= room.height();
        // For two lines this measures "0\n0", so the height depends on the font alone and not on
        // the label's present text.
        const QString rows = QStringList(lines, QStringLiteral("0")).join(QLatin1Char('\n'));
        return metrics.boundingRect(room, flags, rows).height() <= room.height();
    });
}

void fitList(QListWidget *list)
{
    shrinkFontToFit(list, [list] {
        const int frame = 2 * list->frameWidth();
        const QSize room = list->size() - QSize(frame, frame);
        const int rowHeight = list->count() > 0 ? list->sizeHintForRow(0) : 0;
        int width = room.width();
        // The first row's height stands for every row: 20 rows of 14 pixels need 280, so in a room
        // 200 high the scroll bar's width is taken off. An empty list counts as height 0 and keeps
        // the full width.
        if (list->count() * rowHeight > room.height())
            width -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                list->verticalScrollBar());
        return list->sizeHintForColumn(0) <= width;
    });
}

} // namespace ui
