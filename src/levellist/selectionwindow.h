#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace ui {
class Announcement;
class Prompter;
} // namespace ui

namespace levellist {

/**
 * The selection window: the user picks level files of the folder one after another, and
 * "Fertig" writes them, in picking order, into DATEN.DAT in place of the old level list.
 */
class SelectionWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionWindow(ui::Prompter &prompter, QWidget *parent = nullptr);
    ~SelectionWindow() override;

    /** The ordinal of the next file to pick; 1 while nothing is picked. */
    int pickNumber() const { return mPickNumber; }

signals:
    /**
     * "Fertig", "Abbrechen", Esc or closing the window has dropped the picks: the settings window
     * is to be shown again in place of this one.
     */
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();

    void listFiles();
    void pick();
    void finish();
    /** Drops the picks and asks for the settings window: "Abbrechen", and after a save. */
    void resetAndLeave();
    void showHint();

    /** The program's prompter, with its boxes over this window. */
    std::unique_ptr<ui::Prompter> mPrompter;
    QListWidget *mFiles = nullptr;
    QLabel *mPicked = nullptr;
    QLabel *mHint = nullptr;
    /** Tells a screen reader of each pick. */
    ui::Announcement *mAnnouncement = nullptr;

    /** The folder File1 lists: the current one when the window was first shown. */
    QString mFolder;
    int mPickNumber = 1;
    /** Each picked name followed by CR, as Label1 shows them. */
    QString mPickedText;
    /** The picked names as DATEN.DAT will hold them. */
    std::vector<std::string> mPickedNames;
};

} // namespace levellist
