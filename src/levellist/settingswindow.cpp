#include "settingswindow.h"

#include "listfile.h"
#include "windows1252.h"
#include "writeresult.h"
#include "accessibility.h"
#include "prompter.h"
#include "twips.h"
#include "windowfont.h"
#include "windowparts.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <string_view>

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
    // A screen reader reads the whole list as the window opens: the label takes no focus.
    ui::readAsDialog(this);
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
    connect(change, &QPushButton::clicked, this, &SettingsWindow::selectionRequested);
    QPushButton *reread = ui::createButton(this, "Command2", QStringLiteral("Aktualisieren"),
                                           ui::twipsRect(1800, 120, 1335, 495));
    connect(reread, &QPushButton::clicked, this, [this] {
        showList();
        // The button keeps the focus; a screen reader, told so, reads the window's labels with
        // the announcement, the list among them.
        mAnnouncement->announce(QStringLiteral("Die Liste wurde neu gelesen."));
    });
    QPushButton *back = ui::createButton(this, "Command3", QStringLiteral("Zurück"),
                                         ui::twipsRect(3480, 120, 1335, 495));
    connect(back, &QPushButton::clicked, this, &SettingsWindow::editorRequested);
    mList = ui::createBorderedLabel(this, "Label1", ui::twipsRect(120, 720, 4695, 3975));
    ui::fitLabel(mList, ListLines);
    // One text for a screen reader, all of its lines together.
    ui::readAsText(mList, [this] { return wholeListText(); });
    mAnnouncement = new ui::Announcement(this);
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

namespace {

/** The line Label1 holds for the `number`th level name. */
QString listLine(int number, std::string_view name)
{
    return QString::number(number) + QStringLiteral(": ") + fromWindows1252(name)
            + QLatin1Char('\n');
}

} // namespace

void SettingsWindow::showList()
{
    mList->clear();
    mNames = ReadLevelNames();
    mWholeText.reset();
    if (!mNames) {
        mList->setText(
                QStringLiteral("Fehler: Die Datei DATEN.DAT konnte nicht gefunden/geöffnet/gelesen "
                               "werden!"));
        ui::fitLabel(mList, ListLines);
        return;
    }
    // Only what can be seen: every line takes a line of the label at least, and no line can
    // show more characters than the label has pixels in all its lines. The rest is cut where
    // it leaves the label, as it would be anyway.
    const int lines = mList->height() / std::max(1, mList->fontMetrics().lineSpacing()) + 1;
    const qsizetype mostCharacters = qsizetype(lines) * std::max(1, mList->width());
    QString text;
    int number = 0;
    for (const std::string_view name : *mNames) {
        if (++number > lines)
            break;
        text += listLine(number,
                         name.substr(0, std::min<std::size_t>(name.size(), mostCharacters)));
    }
    mList->setText(text);
    ui::fitLabel(mList, ListLines);
}

QString SettingsWindow::wholeListText() const
{
    if (!mNames)
        return mList->text();
    if (!mWholeText) {
        QString text;
        int number = 0;
        for (const std::string_view name : *mNames)
            text += listLine(++number, name);
        mWholeText = std::move(text);
    }
    return *mWholeText;
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    // The window stays loaded with its list; closing it only leads back to the editor.
    event->ignore();
    emit editorRequested();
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
