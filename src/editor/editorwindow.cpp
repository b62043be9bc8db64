/*
 * Builds the editor's main window and turns mouse presses, buttons, menu entries and keys into
 * operations on the level document it owns. Construction creates the controls, then the menus, and
 * only then fixes the window's size; load() afterwards builds the field's cells and clears the
 * grid. Presses, whether caught by the event filter or signalled by the field, meet in
 * pressCell(), which changes the document rather than the field. Menu entries for files are handed
 * to the file commands. Ending the program and showing the settings are only requested by signals,
 * which the window's owner has to answer.
 */
#include "editorwindow.h"

#include "filechooser.h"
#include "filecommands.h"
#include "gridview.h"
#include "hiddentextbox.h"
#include "menubarfit.h"
#include "prompter.h"
#include "twips.h"
#include "windowfont.h"
#include "windowparts.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace editor {

// Members are initialised in the order of their declaration, not of this list. The file commands
// use the prompter, the document and the file chooser, so mFileCommands must stay declared after
// all three; it is then also destroyed before them.
EditorWindow::EditorWindow(ui::Prompter &prompter, FileChooser &chooser, Launcher &launcher,
                           QWidget *parent)
    : QMainWindow(parent, ui::FixedWindowFlags)
    , mPrompter(prompter.forWindow(this))
    , mFileChooser(chooser.forWindow(this))
    , mFileCommands(std::make_unique<FileCommands>(*mPrompter, mDocument, *mFileChooser, launcher))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZizorAvir"));
    ui::useLayoutFont(this);
    connect(mFileCommands.get(), &FileCommands::endRequested, this, &EditorWindow::endRequested);
    createControls();
    createMenus();

    // The place is that of the area below the menu bar, where the field begins; the layout
    // gives the menu bar's height once the window's size is fixed.
    setFixedSize(sizeHint());
    // Without this the central widget's position might not yet include the menu bar's height, and
    // the next line would subtract the wrong offset.
    layout()->activate();
    ui::placeClientArea(this, ui::twipsPoint(3300, 2685) - centralWidget()->pos());
}

// Defined here because the header only declares the classes held by unique_ptr, and deleting them
// needs their full definitions.
EditorWindow::~EditorWindow() = default;

void EditorWindow::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ui::pixels(2430), ui::pixels(3135));
    // The filter lets the window handle presses on the client widget without a widget class of its
    // own for it.
    client->installEventFilter(this);
    setCentralWidget(client);

    mField = new GridView(mDocument, client);
    mField->setObjectName(QStringLiteral("Shapes"));
    mField->setAccessibleName(QStringLiteral("Spielfeld"));
    // The field shares the client's origin, so a position measured in the client is also one in
    // the field; pressAt() relies on this.
    mField->move(0, 0);
    // Row and column count from 1 here, as model::cellAt() takes them.
    connect(mField, &GridView::cellPressed, this,
            [this](int row, int column) { pressCell(model::cellAt(row, column)); });

    // Text1 lies below the client area's bottom edge: never seen, it only receives keys.
    mTextBox = new HiddenTextBox(client);
    mTextBox->setObjectName(QStringLiteral("Text1"));
    // What it is for, as a screen reader says it when the box has the focus.
    mTextBox->setAccessibleName(QStringLiteral("Esc beendet das Programm"));
    mTextBox->setAccessibleDescription(
            QStringLiteral("Esc fragt, ob das Programm beendet werden soll. Tab führt zu den "
                           "Knöpfen unter dem Spielfeld."));
    mTextBox->setText(QStringLiteral("Text1"));
    // The top edge at 3720 twips is past the client's height of 3135, so the box is clipped away.
    // It is not hidden by hide(), because a hidden widget cannot take the keyboard focus.
    mTextBox->setGeometry(ui::twipsRect(720, 3720, 855, 285));
    connect(mTextBox, &HiddenTextBox::escapePressed, this, &EditorWindow::confirmQuit);

    struct ButtonDesign
    {
        const char *name;
        QString text;
        QRect place;
        void (EditorWindow::*handler)();
    };
    // Places are in twips within the client. The last button ends at 2760 + 375 = 3135, exactly
    // the client's height, so moving or enlarging it means changing that height too.
    const ButtonDesign buttons[] = {
            {"Command1", QStringLiteral("Alles füllen"), ui::twipsRect(0, 2400, 1215, 375),
             &EditorWindow::fillAll},
            {"Command2", QStringLiteral("Alles lehren"), ui::twipsRect(1200, 2400, 1215, 375),
             &EditorWindow::emptyAll},
            {"Command3", QStringLiteral("Umkehren"), ui::twipsRect(0, 2760, 2415, 375),
             &EditorWindow::invertAll},
    };
    // Chains the tab order from the text box through the buttons in the order of the table, so
    // reordering the entries also changes where Tab leads.
    QWidget *previous = mTextBox;
    for (const ButtonDesign &design : buttons) {
        QPushButton *button = ui::createButton(client, design.name, design.text, design.place);
        connect(button, &QPushButton::clicked, this, design.handler);
        setTabOrder(previous, button);
        previous = button;
    }

    // Started by the first showEvent(); the timeout arrives through the event loop, after that
    // handler has returned, and then moves the focus to the text box.
    mFocusTimer = new QTimer(this);
    mFocusTimer->setObjectName(QStringLiteral("Timer2"));
    mFocusTimer->setSingleShot(true);
    mFocusTimer->setInterval(1);
    connect(mFocusTimer, &QTimer::timeout, this, &EditorWindow::focusTextBox);
}

// The "&" in a title marks its Alt key, such as Alt+D for "Datei". The Ctrl shortcuts belong to
// the actions, so they work without opening a menu.
void EditorWindow::createMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *fileMenu = bar->addMenu(QStringLiteral("&Datei"));
    fileMenu->setObjectName(QStringLiteral("D"));
    QAction *startNew = fileMenu->addAction(QStringLiteral("Neu"));
    startNew->setObjectName(QStringLiteral("neu"));
    startNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction *load = fileMenu->addAction(QStringLiteral("Laden"));
    load->setObjectName(QStringLiteral("laden"));
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction *save = fileMenu->addAction(QStringLiteral("Speichern"));
    save->setObjectName(QStringLiteral("speicher"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(startNew, &QAction::triggered, this, [this] { mFileCommands->startNew(); });
    connect(load, &QAction::triggered, this, [this] { mFileCommands->loadLevel(); });
    connect(save, &QAction::triggered, this, [this] { mFileCommands->saveLevel(); });
    fileMenu->addSeparator()->setObjectName(QStringLiteral("B"));
    QAction *quit = fileMenu->addAction(QStringLiteral("Beenden"));
    quit->setObjectName(QStringLiteral("ende"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(quit, &QAction::triggered, this, &EditorWindow::confirmQuit);

    QMenu *helpMenu = bar->addMenu(QStringLiteral("&Hilfe"));
    helpMenu->setObjectName(QStringLiteral("H"));
    QAction *help = helpMenu->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("hilfe"));
    help->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(help, &QAction::triggered, this, &EditorWindow::showHelp);
    helpMenu->addSeparator()->setObjectName(QStringLiteral("A"));
    QAction *about = helpMenu->addAction(QStringLiteral("Über"));
    about->setObjectName(QStringLiteral("Über"));
    about->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(about, &QAction::triggered, this, &EditorWindow::showAbout);

    // This action sits directly on the bar with no menu below it, so a click on it triggers at
    // once and is passed on as the window's own signal.
    QAction *settings = bar->addAction(QStringLiteral("&Einstellungen"));
    settings->setObjectName(QStringLiteral("einstell"));
    connect(settings, &QAction::triggered, this, &EditorWindow::settingsRequested);

    // Comes last, when the bar has all its entries, and uses the client's fixed width as the room
    // they have.
    fitMenuBar(bar, centralWidget()->width());
}

// The cells are built first, so they exist when ClearAll() emits fieldChanged.
void EditorWindow::load()
{
    mField->BuildCells();
    mDocument.ClearAll();
}

void EditorWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The timer runs once, after the first showing: from then on Esc in Text1 asks to quit.
    if (!mShownBefore) {
        // A window gets a show event at each showing; the flag keeps later ones from taking the
        // focus away from where the user left it.
        mShownBefore = true;
        mFocusTimer->start();
    }
}

void EditorWindow::focusTextBox()
{
    mFocusTimer->stop();
    mTextBox->setFocus(Qt::OtherFocusReason);
}

// Qt sends a double click in place of the second press, so both types are handled; otherwise two
// quick clicks would change a cell only once. Presses of other buttons are consumed as well,
// without any effect.
bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button draws; a quick second press counts as a press of its own.
        if (mouse->button() == Qt::LeftButton)
            pressAt(ui::pixelsToTwips(mouse->position().x()),
                    ui::pixelsToTwips(mouse->position().y()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A position that belongs to no cell gives no number, and the press is ignored.
void EditorWindow::pressAt(int xTwips, int yTwips)
{
    if (const std::optional<model::CellNumber> n = cellAtTwips(xTwips, yTwips))
        pressCell(*n);
}

// A start cell is refused before the document is touched, so a press can never put a wall there.
void EditorWindow::pressCell(model::CellNumber n)
{
    if (model::isStartCell(n)) {
        mPrompter->inform(QStringLiteral("Hinweis"),
                          QStringLiteral("Hier fängt immer der Kavro an. Deswegen können sie hier "
                                         "keine Mauer hinsetzen!"));
        return;
    }
    // Toggles the cell: an empty one becomes a wall, and the next press empties it again. The
    // value always differs from the current one, so setWall() emits cellChanged.
    mDocument.setWall(n, !mDocument.isWall(n));
}

// The question comes before the change, so a "No" leaves the document untouched and sends no
// signal.
void EditorWindow::fillAll()
{
    if (!mPrompter->askYesNo(QStringLiteral("Füllen"), QStringLiteral("Sind sie sicher?")))
        return;
    mDocument.FillAll();
}

void EditorWindow::emptyAll()
{
    if (!mPrompter->askYesNo(QStringLiteral("Lehren"), QStringLiteral("Sind sie sicher?")))
        return;
    mDocument.EmptyAll();
}

// Unlike the other two bulk buttons, this one acts without asking.
void EditorWindow::invertAll()
{
    mDocument.InvertAll();
}

// Shared by Esc, "Beenden" and the window's close button. It closes nothing itself: a "Yes" emits
// endRequested and returns true, which closeEvent() uses to decide whether the window may close.
bool EditorWindow::confirmQuit()
{
    if (!mPrompter->askYesNo(QStringLiteral("Ende"),
                             QStringLiteral("Wollen sie wirklich schon dieses Programm beenden?")))
        return false;
    emit endRequested();
    return true;
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // No keeps the window open.
    event->setAccepted(confirmQuit());
}

void EditorWindow::showHelp()
{
    mPrompter->inform(QStringLiteral("Hilfe"),
                      QStringLiteral("Hier können sie neue Level zu dem Spiel hinzufügen oder alte "
                                     "Level verändern."));
}

void EditorWindow::showAbout()
{
    // The lines are separated by a lone CR, as in every text of the program.
    mPrompter->inform(QStringLiteral("Über"),
                      QStringLiteral("ZizorAvir 1.00\r"
                                     "\r"
                                     "Ich hoffe, es gefällt ihnen.\r"
                                     "Bei Fehlern wenden sie sich bitte an den Hersteller.\r"
                                     "Viel Spaß beim spielen!"));
}

} // namespace editor
