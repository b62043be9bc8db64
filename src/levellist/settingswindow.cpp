/*
 * Shows the level names as a numbered list in one label and runs the four buttons around it. The
 * first show event fills the label through showList, and "Aktualisieren" runs the same method
 * again. Changing the list hides this window and shows the selection window, which brings this one
 * back through a callback; going back to the editor works the same way through the callback given
 * to setShowEditor. Both ways out only hide the window, so its label and the selection window live
 * on.
 */
#include "settingswindow.h"

#include "selectionwindow.h"
#include "listfile.h"
#include "windows1252.h"
#include "prompter.h"
#include "twips.h"
#include "windowfont.h"
#include "windowparts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace levellist {

namespace {

/** The lines Label1 is made to show whole, in any font: about twenty. */
constexpr int ListLines = 20;

} // namespace

SettingsWindow::SettingsWindow(ui::Prompter &prompter, QWidget *parent)
    : QWidget(parent, ui::FixedWindowFlags)
    , mPrompter(prompter.forWindow(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    ui::useLayoutFont(this);
    createControls();

    setFixedSize(ui::pixels(4905), ui::pixels(5235));
    ui::placeClientArea(this, ui::twipsPoint(2055, 1920));
}

// Defined here, where SelectionWindow is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::createControls()
{
    QPushButton *change = ui::createButton(this, "Command1", QStringLiteral("Ändern"),
                                           ui::twipsRect(120, 120, 1335, 495));
    connect(change, &QPushButton::clicked, this, &SettingsWindow::changeList);
    QPushButton *reread = ui::createButton(this, "Command2", QStringLiteral("Aktualisieren"),
                                           ui::twipsRect(1800, 120, 1335, 495));
    connect(reread, &QPushButton::clicked, this, &SettingsWindow::showList);
    QPushButton *back = ui::createButton(this, "Command3", QStringLiteral("Zurück"),
                                         ui::twipsRect(3480, 120, 1335, 495));
    connect(back, &QPushButton::clicked, this, &SettingsWindow::backToEditor);
    mList = ui::createBorderedLabel(this, "Label1", ui::twipsRect(120, 720, 4695, 3975));
    ui::fitLabel(mList, ListLines);
    QPushButton *reset = ui::createButton(this, "Command4",
                                          QStringLiteral("Originaleinstellungen wiederherstellen"),
                                          ui::twipsRect(120, 4800, 4695, 375));
    connect(reset, &QPushButton::clicked, this, &SettingsWindow::restoreFactory);

    // The label takes no focus, so Tab passes from "Aktualisieren" on to "Zurück".
    setTabOrder(change, reread);
    setTabOrder(reread, mList);
    setTabOrder(mList, back);
    setTabOrder(back, reset);
    change->setFocus(Qt::OtherFocusReason);
}

// Without a callback, "Zurück" and closing still hide the window, but nothing is shown in its
// place.
void SettingsWindow::setShowEditor(std::function<void()> showEditor)
{
    mShowEditor = std::move(showEditor);
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is read when the window is first shown; later only "Aktualisieren" rereads it.
    if (!mLoaded) {
        // Set before reading and whatever the outcome, so a first read that fails is not repeated
        // at the next show; the error text stays until "Aktualisieren".
        mLoaded = true;
        showList();
    }
}

void SettingsWindow::showList()
{
    mList->clear();
    const std::optional<model::RecordList> names = ReadLevelNames();
    // A missing, an unreadable and an empty file all arrive here as no value and share one
    // message.
    if (!names) {
        mList->setText(
                QStringLiteral("Fehler: Die Datei DATEN.DAT konnte nicht gefunden/geöffnet/gelesen "
                               "werden!"));
        ui::fitLabel(mList, ListLines);
        return;
    }
    QString text;
    // Raised before use, so numbering starts at 1: the names A.KVR and B.KVR become "1: A.KVR" and
    // "2: B.KVR", each ended by a CR.
    int number = 0;
    for (const std::string_view name : *names)
        text += QString::number(++number) + QStringLiteral(": ") + fromWindows1252(name)
                + QLatin1Char('\r');
    mList->setText(ui::displayText(text));
    ui::fitLabel(mList, ListLines);
}

void SettingsWindow::changeList()
{
    hide();
    if (!mSelection) {
        // Created at the first "Ändern" and then reused. It gets no parent, so mSelection alone
        // owns it, and its callback may capture this window because it is destroyed together with
        // this window's members.
        mSelection = std::make_unique<SelectionWindow>(*mPrompter);
        mSelection->setShowSettings([this] { ui::showWindow(this); });
    }
    ui::showWindow(mSelection.get());
}

void SettingsWindow::backToEditor()
{
    hide();
    if (mShowEditor)
        mShowEditor();
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    // The window stays loaded with its list; closing it only leads back to the editor.
    event->ignore();
    backToEditor();
}

void SettingsWindow::restoreFactory()
{
    // Asked before anything is written, since the factory contents replace the whole file, the
    // user's chosen names included.
    if (!mPrompter->askYesNo(QStringLiteral("Originaleinstellungen wiederherstellen"),
                             QStringLiteral("Wollen sie wirklich die Originaleinstellungen "
                                            "wiederherstellen? (Die aktuellen Einstellungen gehen "
                                            "dabei verloren!)")))
        return;
    if (!WriteFactory()) {
        mPrompter->inform(
                QStringLiteral("Fehler"),
                QStringLiteral("Fehler beim schreiben/lesen/finden der Datei DATEN.DAT!"));
        return;
    }
    // Only the file has changed by now; the label keeps the names read earlier until
    // "Aktualisieren" rereads them.
    mPrompter->inform(QStringLiteral("Wiederherstellen"),
                      QStringLiteral("Originaleinstellungen wurden wiederhergestellt!"));
}

} // namespace levellist
