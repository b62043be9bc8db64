#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace ui {

/**
 * Installs `factory`, which makes the accessible interfaces of some widgets, with Qt's
 * accessibility, once however often it is called: each widget that has an interface of its own
 * installs its factory when it is made, before assistive technology asks for it.
 */
void installAccessibleFactory(QAccessible::InterfaceFactory factory);

/**
 * Something a screen reader reads out at once, wherever the focus is: an invisible notification
 * in its window that is shown anew, with its text as its name, at every announcement. Qt has no
 * announcement event of its own here, and a screen reader reads out no change of a label that
 * does not have the focus; a notification being shown it reads in full. It goes when its window
 * is hidden, so that showing the window again repeats nothing.
 */
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *parent);

    void announce(const QString &text);
    /** The last text announced. */
    QString text() const { return accessibleName(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

/**
 * Lets assistive technology see the window as a dialog rather than as a bare pane: a screen
 * reader then reads the labels in it, those that name no control, as soon as the window becomes
 * active, such as the settings window's whole level list.
 */
void readAsDialog(QWidget *window);

/**
 * Gives the label a text interface holding its whole text, so that assistive technology reads it
 * as one text, line by line or in full, not only as a name. Where the label shows only the part
 * of a long text that fits, `wholeText` gives all of it, whenever assistive technology asks.
 */
void readAsText(QLabel *label, std::function<QString()> wholeText = {});

} // namespace ui
