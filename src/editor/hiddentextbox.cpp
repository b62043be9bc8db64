#include "hiddentextbox.h"

#include "accessibility.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

namespace editor {

namespace {

/**
 * The text box as assistive technology sees it: an editable text with its accessible name and
 * description, without text or value. Qt's bridge to AT-SPI passes text changes on only for
 * objects with a text interface, so what is typed into the box is not read out either.
 */
class AccessibleHiddenTextBox : public QAccessibleWidget
{
public:
    explicit AccessibleHiddenTextBox(QWidget *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    { }

    QAccessible::State state() const override
    {
        // Typing changes it, though nobody sees it.
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return {};
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleHiddenTextBox(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<HiddenTextBox *>(object))
        return new AccessibleHiddenTextBox(box);
    return nullptr;
}

} // namespace

HiddenTextBox::HiddenTextBox(QWidget *parent)
    : QLineEdit(parent)
{
    ui::installAccessibleFactory(accessibleHiddenTextBox);
}

bool HiddenTextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HiddenTextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit escapePressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace editor
