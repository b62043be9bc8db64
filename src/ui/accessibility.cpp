#include "accessibility.h"

#include <QAccessibleWidget>
#include <QEvent>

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

QAccessibleInterface *accessibleWidget(const QString &, QObject *object)
{
    if (auto *announcement = qobject_cast<Announcement *>(object))
        return new AccessibleAnnouncement(announcement);
    if (object && object->isWidgetType() && object->property(DialogProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

void installAccessibleWidgets()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWidget);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

Announcement::Announcement(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleWidgets();
    setObjectName(QStringLiteral("announcement"));
    // Nothing to see, nothing to click, no stop for Tab.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    window()->installEventFilter(this);
}

bool Announcement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(watched, event);
}

void Announcement::announce(const QString &text)
{
    hide();
    setAccessibleName(text);
    // Showing it tells assistive technology that a notification appeared.
    show();
}

void readAsDialog(QWidget *window)
{
    installAccessibleWidgets();
    window->setProperty(DialogProperty, true);
}

} // namespace ui
