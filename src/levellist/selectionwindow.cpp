#include "selectionwindow.h"

#include "listfile.h"
#include "windows1252.h"
#include "levellistfile.h"
#include "levelpicture.h"
#include "nativename.h"
#include "writeresult.h"
#include "accessibility.h"
#include "prompter.h"
#include "twips.h"
#include "windowfont.h"
#include "windowparts.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace levellist {

namespace {

const QString HintTitle = QStringLiteral("Hinweis");

/** What the list of files tells a screen reader before the first pick of a visit. */
const QString ListHelp = QStringLiteral(
        "Enter oder Doppelklick wählt die markierte Datei als nächsten Level, Esc bricht ab.");

/** This many picks save the choice by themselves. */
constexpr int PicksSavedAutomatically = 19;

/**
 * A picture of the level in the file, as rich text for a tooltip, or nothing when the file
 * cannot be read as a level.
 */
QVariant levelToolTip(const QString &name)
{
    const std::optional<model::LevelGrid> grid = picture::readLevelForPicture(name);
    if (!grid)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture::levelPicture(*grid).save(&buffer, "PNG"))
        return {};
    return QStringLiteral("<img src=\"data:image/png;base64,%1\">")
            .arg(QString::fromLatin1(png.toBase64()));
}

/**
 * An entry of File1, the name of a level file. Its tooltip shows the level, read from the file
 * only when the pointer rests on the entry, so that listing a large folder reads no file.
 */
class LevelItem : public QListWidgetItem
{
public:
    LevelItem(const QString &name, const QString &folder)
        : QListWidgetItem(name)
        , mFolder(folder)
    { }

    QVariant data(int role) const override
    {
        if (role == Qt::ToolTipRole)
            return levelToolTip(QDir(mFolder).filePath(text()));
        return QListWidgetItem::data(role);
    }

private:
    QString mFolder;
};

} // namespace

SelectionWindow::SelectionWindow(ui::Prompter &prompter, QWidget *parent)
    : QWidget(parent, ui::FixedWindowFlags)
    , mPrompter(prompter.forWindow(this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Ändern"));
    ui::useLayoutFont(this);
    createControls();
    showHint();

    setFixedSize(ui::pixels(4065), ui::pixels(6345));
    ui::placeClientArea(this, ui::twipsPoint(2865, 2100));
}

SelectionWindow::~SelectionWindow() = default;

void SelectionWindow::createControls()
{
    mFiles = new QListWidget(this);
    mFiles->setObjectName(QStringLiteral("File1"));
    mFiles->setGeometry(ui::twipsRect(120, 120, 1695, 4935));
    mFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    mFiles->setAccessibleName(QStringLiteral("Leveldateien"));
    mFiles->setAccessibleDescription(ListHelp);
    // Enter and Esc are this window's, and the list would pass Enter on to the window too.
    mFiles->installEventFilter(this);
    connect(mFiles, &QListWidget::itemDoubleClicked, this, &SelectionWindow::pick);

    mPicked = ui::createBorderedLabel(this, "Label1", ui::twipsRect(2040, 120, 1935, 4935));
    ui::fitLabel(mPicked, PicksSavedAutomatically);
    mHint = ui::createBorderedLabel(this, "Label2", ui::twipsRect(120, 5160, 3855, 495));
    mAnnouncement = new ui::Announcement(this);

    QPushButton *done = ui::createButton(this, "Command1", QStringLiteral("Fertig"),
                                         ui::twipsRect(120, 5760, 1815, 495));
    connect(done, &QPushButton::clicked, this, &SelectionWindow::finish);
    QPushButton *cancelButton = ui::createButton(this, "Command2", QStringLiteral("Abbrechen"),
                                                 ui::twipsRect(2160, 5760, 1815, 495));
    connect(cancelButton, &QPushButton::clicked, this, &SelectionWindow::resetAndLeave);

    setTabOrder(mFiles, mPicked);
    setTabOrder(mPicked, mHint);
    setTabOrder(mHint, done);
    setTabOrder(done, cancelButton);
}

void SelectionWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window system showing it again after minimising: nothing new
    if (mFolder.isEmpty())
        mFolder = QDir::currentPath();
    // Read afresh at each visit, so that a level saved meanwhile can be picked.
    listFiles();
    mFiles->setFocus(Qt::OtherFocusReason);
}

void SelectionWindow::listFiles()
{
    mFiles->clear();
    const QStringList names = QDir(mFolder).entryList({QStringLiteral("*.KVR")}, QDir::Files,
                                                      QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        // Offer only names that DATEN.DAT can hold and give back unchanged.
        const std::optional<std::string> bytes = toWindows1252(name);
        if (bytes && model::isStorableName(*bytes))
            mFiles->addItem(new LevelItem(name, mFolder));
    }
    ui::fitList(mFiles);
}

bool SelectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mFiles && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pick();
            return true;
        case Qt::Key_Escape:
            resetAndLeave();
            return true;
        case Qt::Key_Down:
            // The list makes its first entry current on getting the focus but selects nothing;
            // Down then selects that entry instead of going past it.
            if (mFiles->selectedItems().isEmpty() && mFiles->currentItem()
                && (static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier)
                        == Qt::NoModifier) {
                mFiles->currentItem()->setSelected(true);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SelectionWindow::pick()
{
    const QList<QListWidgetItem *> selected = mFiles->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    const std::optional<std::string> bytes = toWindows1252(name);
    if (!bytes)
        return; // the list offers none such
    mPickedNames.push_back(*bytes);
    mPickedText += name + QLatin1Char('\r');
    mPicked->setText(ui::displayText(mPickedText));
    ui::fitLabel(mPicked, PicksSavedAutomatically);
    ++mPickNumber;
    showHint();
    // The list keeps the focus while the labels change, and a screen reader reads out no change
    // of a label it is not on: it hears the pick and the new hint as an announcement.
    mAnnouncement->announce(name + QStringLiteral(" gewählt. ") + mHint->text());
    // Only the 19th pick itself: after that save failed, picking goes on without another one.
    if (mPickNumber == PicksSavedAutomatically + 1)
        finish();
}

void SelectionWindow::finish()
{
    if (mPickedNames.empty()) {
        mPrompter->inform(HintTitle, QStringLiteral("Du must mindestens eine Datei auswählen!"));
        return;
    }
    if (WriteRewrite(mPickedNames)) {
        mPrompter->inform(HintTitle, QStringLiteral("Änderung wurde abgespeichert."));
        resetAndLeave();
        return;
    }
    if (!mPrompter->askYesNo(QStringLiteral("Fehler"),
                             QStringLiteral("Datei konnte nicht richtig gelesen werden. Soll eine "
                                            "neue Datei erstellt werden?")))
        return;
    if (!WriteRecreate(mPickedNames)) {
        // The picks stay, so the user can free the way and try again.
        mPrompter->inform(
                QStringLiteral("Fehler"),
                QStringLiteral("Fehler beim schreiben/lesen/finden der Datei DATEN.DAT!"));
        return;
    }
    mPrompter->inform(HintTitle, QStringLiteral("Daten wurden abgespeichert."));
    resetAndLeave();
}

void SelectionWindow::resetAndLeave()
{
    mPickNumber = 1;
    mPickedText.clear();
    mPickedNames.clear();
    mPicked->clear();
    ui::fitLabel(mPicked, PicksSavedAutomatically);
    showHint();
    emit settingsRequested();
}

void SelectionWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    resetAndLeave();
}

void SelectionWindow::showHint()
{
    mHint->setText(QStringLiteral("Hinweis: Wählen sie die ") + QString::number(mPickNumber)
                   + QStringLiteral(". Datei aus, die als Level getartet werden soll."));
    ui::fitLabel(mHint);
}

} // namespace levellist
