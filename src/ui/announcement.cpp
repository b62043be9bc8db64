#include "announcement.h"

#include <QAccessibleWidget>

namespace ui {

namespace {

class AccessibleAnnouncement : public QAccessibleWidget
{
public:
    explicit AccessibleAnnouncement(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    { }
};

QAccessibleInterface *accessibleAnnouncement(const QString &, QObject *object)
{
    if (auto *announcement = qobject_cast<Announcement *>(object))
        return new AccessibleAnnouncement(announcement);
    return nullptr;
}

} // namespace

Announcement::Announcement(QWidget *parent)
    : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleAnnouncement);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("announcement"));
    // Nothing to see, nothing to click, no stop for Tab.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcement::announce(const QString &text)
{
    hide();
    setAccessibleName(text);
    // Showing it tells assistive technology that a notification appeared.
    show();
}

} // namespace ui
