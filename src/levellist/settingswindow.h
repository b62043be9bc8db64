#pragma once

#include "levellistfile.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace ui {
class Announcement;
class Prompter;
} // namespace ui

namespace levellist {

/**
 * The settings window: shows the game's level list from DATEN.DAT, rereads it, resets the file
 * to the game's factory contents, and asks for the selection window or for the editor again.
 */
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(ui::Prompter &prompter, QWidget *parent = nullptr);
    ~SettingsWindow() override;

signals:
    /** "Ändern": the selection window is to be shown in place of this one. */
    void selectionRequested();
    /** "Zurück", or closing the window: the editor is to be shown again in place of this one. */
    void editorRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();

    void showList();
    /** The whole list as the label would hold it, made when assistive technology asks. */
    QString wholeListText() const;
    void restoreFactory();

    /** The program's prompter, with its boxes over this window. */
    std::unique_ptr<ui::Prompter> mPrompter;
    QLabel *mList = nullptr;
    /**
     * The level names last read, for the whole text; Label1 shows only the part that can be
     * seen, so that a list of millions of names, or a name of millions of letters, shows at
     * once.
     */
    std::optional<model::RecordList> mNames;
    mutable std::optional<QString> mWholeText;
    /** Tells a screen reader of the list read afresh. */
    ui::Announcement *mAnnouncement = nullptr;
    bool mLoaded = false;
};

} // namespace levellist
