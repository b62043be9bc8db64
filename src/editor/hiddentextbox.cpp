#include "hiddentextbox.h"

#include <QKeyEvent>

namespace editor {

HiddenTextBox::HiddenTextBox(QWidget *parent)
    : QLineEdit(parent)
{ }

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
