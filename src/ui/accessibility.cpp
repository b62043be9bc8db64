/*
 * Supplies the accessible interfaces Qt asks for when assistive technology looks at announcements,
 * windows marked as dialogs and labels marked as text. The functions that mark a widget set a
 * dynamic property on it, and one shared factory reads that property back to choose the interface.
 * Each of them installs the factory first, and repeated installs are ignored. A label's reading
 * text is fetched anew at every request, from an attached child object if there is one, otherwise
 * from the label itself.
 */
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

class AccessibleAnnouncement : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncement(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    { }
};

/** Marks a window readAsDialog has made a dialog for assistive technology. */
const char *const DialogProperty = "zizoravirReadAsDialog";
/** Marks a label readAsText has given a text interface. */
const char *const TextProperty = "zizoravirReadAsText";

/** A label whose whole text is its name and, for reading, a text that cannot be changed. */
class AccessibleTextLabel : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleTextLabel(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    // The cast to the text interface has to happen here: it is a second base class, so its address
    // differs from that of the object.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the label wins over its text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return labelText();
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface: the whole text, without selection or caret.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets out of range are pulled in, the end never before the start: of 5 characters, (3,
        // 99) gives the last two and (4, 2) gives an empty string.
        const QString all = labelText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(labelText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString labelText() const;
};

/** What a label whose text is longer than it shows reads as, for assistive technology. */
class WholeText : public QObject
{
public:
    // The label is the parent, so it deletes this object with itself; whatever `text` captures
    // must stay valid that long.
    WholeText(QLabel *label, std::function<QString()> text)
        : QObject(label)
        , mText(std::move(text))
    {
        setObjectName(QStringLiteral("wholeText"));
    }

    QString text() const { return mText(); }

private:
    std::function<QString()> mText;
};

QString AccessibleTextLabel::labelText() const
{
    const auto *label = static_cast<const QLabel *>(widget());
    // The class has no Q_OBJECT of its own, so the object name is what identifies the child; it
    // must match the one set in the constructor.
    if (const auto *whole = label->findChild<WholeText *>(QStringLiteral("wholeText"),
                                                          Qt::FindDirectChildrenOnly))
        return whole->text();
    return label->text();
}

QAccessibleInterface *accessibleWidget(const QString &, QObject *object)
{
    if (auto *announcement = qobject_cast<Announcement *>(object))
        return new AccessibleAnnouncement(announcement);
    if (object && object->isWidgetType() && object->property(DialogProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (auto *label = qobject_cast<QLabel *>(object);
        label && label->property(TextProperty).toBool())
        return new AccessibleTextLabel(label);
    // Null leaves the object to the other factories and Qt's own interfaces.
    return nullptr;
}

} // namespace

void installAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static std::vector<QAccessible::InterfaceFactory> installed;
    if (std::find(installed.begin(), installed.end(), factory) != installed.end())
        return;
    installed.push_back(factory);
    QAccessible::installFactory(factory);
}

Announcement::Announcement(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleFactory(accessibleWidget);
    setObjectName(QStringLiteral("announcement"));
    // Nothing to see, nothing to click, no stop for Tab.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, it stays hidden when its parent is shown.
    hide();
    window()->installEventFilter(this);
}

bool Announcement::eventFilter(QObject *watched, QEvent *event)
{
    // A child hidden only along with its window would reappear with it and be read out again; an
    // explicit hide prevents that.
    if (watched == window() && event->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(watched, event);
}

void Announcement::announce(const QString &text)
{
    // Showing a visible widget does nothing, so it is hidden first; that way even the same text is
    // announced twice. The name must be in place before the show.
    hide();
    setAccessibleName(text);
    // Showing it tells assistive technology that a notification appeared.
    show();
}

void readAsDialog(QWidget *window)
{
    installAccessibleFactory(accessibleWidget);
    window->setProperty(DialogProperty, true);
}

void readAsText(QLabel *label, std::function<QString()> wholeText)
{
    installAccessibleFactory(accessibleWidget);
    label->setProperty(TextProperty, true);
    // Without a function no child is made, and the label's own text is read.
    if (wholeText)
        new WholeText(label, std::move(wholeText));
}

} // namespace ui
