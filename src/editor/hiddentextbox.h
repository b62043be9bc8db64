#pragma once

#include <QLineEdit>

namespace editor {

/**
 * The invisible text box that catches the keyboard for the editor window: Esc in it asks to
 * quit. It gives up every Ctrl shortcut to the menu, which a line edit would otherwise keep for
 * itself on X11 (Ctrl+E is "Beenden", Ctrl+U "Über").
 *
 * Assistive technology sees it as a text box named for what it does, and nothing of its text:
 * it has no text interface, so neither its contents nor the characters typed into it are read
 * out.
 */
class HiddenTextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit HiddenTextBox(QWidget *parent = nullptr);

signals:
    void escapePressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace editor
