#pragma once

#include <QWidget>

namespace ui {

/**
 * Something a screen reader reads out at once, wherever the focus is: an invisible notification
 * in its window that is shown anew, with its text as its name, at every announcement. Qt has no
 * announcement event of its own here, and a screen reader reads out no change of a label that
 * does not have the focus; a notification being shown it reads in full.
 */
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *parent);

    void announce(const QString &text);
    /** The last text announced. */
    QString text() const { return accessibleName(); }
};

} // namespace ui
