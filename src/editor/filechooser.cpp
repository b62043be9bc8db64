#include "filechooser.h"

#include "nameinfo.h"

#include "windowparts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace editor {

namespace {

// The columns of Qt's file list.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

/**
 * Qt's file list with German column titles, sizes and dates. Qt's own model formats sizes and
 * dates with the system's locale, whatever the program's default locale is; the file types
 * follow the default locale already.
 */
class GermanFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files
            || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        if (index.column() == DateColumn)
            return german().toString(files->lastModified(file), QLocale::ShortFormat);
        // A folder has no size, as in Qt's own list.
        return files->isDir(file) ? QString() : german().formattedDataSize(files->size(file));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Qt's German texts for these titles, which need not be installed.
        static const std::array<QString, ColumnCount> titles = {
                QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"),
                QStringLiteral("Änderungsdatum")};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= ColumnCount)
            return QIdentityProxyModel::headerData(section, orientation, role);
        return titles[section];
    }
};

/** Qt's dialog, widened at its showing until the list's columns fit side by side. */
class LevelFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The children are laid out by now, and the window is not on the screen yet; the base
        // class then centres the dialog at its new width.
        if (!event->spontaneous())
            widenForColumns();
        QFileDialog::showEvent(event);
        // The name box starts with "*.KVR", selected, so that a typed name replaces it.
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->selectAll();
    }

private:
    void widenForColumns()
    {
        auto *view = findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view || !view->isVisible())
            return;
        const int wanted = view->header()->length() + view->verticalScrollBar()->sizeHint().width();
        const int missing = wanted - view->viewport()->width();
        if (missing <= 0)
            return;
        int newWidth = width() + missing;
        if (const QScreen *shown = screen())
            newWidth = std::min(newWidth, shown->availableGeometry().width());
        resize(std::max(newWidth, width()), height());
    }
};

/**
 * Makes each column of the detail list as wide as its title and a level's entry: an 8.3 name,
 * a size below 1 KiB, plain text, a date with two-digit day and hour.
 */
void fitColumns(QTreeView *view)
{
    QStyle *style = view->style();
    const QFontMetrics metrics = view->fontMetrics();
    // An item view leaves this much space on either side of a text and an icon; the one pixel
    // more is what its text layout rounds up.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto cell = [&](const QString &text) {
        return metrics.horizontalAdvance(text) + 2 * margin + 1;
    };
    const int icon = view->iconSize().isValid()
            ? view->iconSize().width()
            : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    const std::array<int, ColumnCount> entries = {
            cell(QStringLiteral("WWWWWWWW.KVR")) + icon + 2 * margin,
            cell(german().formattedDataSize(1023)),
            cell(QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment()),
            cell(german().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)),
                                   QLocale::ShortFormat)),
    };
    QHeaderView *header = view->header();
    for (int column = 0; column < ColumnCount; ++column)
        header->resizeSection(column, std::max(header->sectionSizeHint(column), entries[column]));
}

/**
 * What both dialogs ask and show: a name that does not exist comes back, no default suffix, one
 * filter, the start folder, the title, the name's label and the two buttons.
 */
void setUpLevelQuestion(QFileDialog &dialog, QFileDialog::AcceptMode mode, const QString &folder)
{
    dialog.setAcceptMode(mode);
    // AnyFile in the open dialog too, so that a name that does not exist comes back and the
    // program can say so.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    dialog.setNameFilter(LevelFilter);
    dialog.setDirectory(folder);
    // The name box holds the pattern until the user types a name; a pattern that comes back is
    // the program's to refuse.
    dialog.selectFile(LevelPattern);

    const bool saving = mode == QFileDialog::AcceptSave;
    dialog.setWindowTitle(saving ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::Accept,
                        saving ? QStringLiteral("Speichern") : QStringLiteral("Öffnen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
}

/** Passes every question on to another chooser. */
class ForwardingChooser : public FileChooser
{
public:
    explicit ForwardingChooser(FileChooser &chooser)
        : mChooser(chooser)
    { }

    std::optional<QString> askSaveName() override { return mChooser.askSaveName(); }
    std::optional<QString> askOpenName() override { return mChooser.askOpenName(); }

private:
    FileChooser &mChooser;
};

} // namespace

std::unique_ptr<FileChooser> FileChooser::forWindow(QWidget *)
{
    return std::make_unique<ForwardingChooser>(*this);
}

std::unique_ptr<QFileDialog> createFileDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                              const QString &folder)
{
    auto dialog = std::make_unique<LevelFileDialog>(parent);
    // The platform's dialogs decide too much themselves: on Linux they list *.KVR
    // case-sensitively and never return a missing file, on Windows they add the suffix.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
                       | QFileDialog::HideNameFilterDetails);
    dialog->setProxyModel(new GermanFileList(dialog.get()));
    dialog->setViewMode(QFileDialog::Detail);
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
        fitColumns(view);
    setUpLevelQuestion(*dialog, mode, folder);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));

    const struct
    {
        const char *name;
        QString tip;
    } tips[] = {
            {"backButton", QStringLiteral("Zurück")},
            {"forwardButton", QStringLiteral("Vorwärts")},
            {"toParentButton", QStringLiteral("Übergeordnetes Verzeichnis")},
            {"newFolderButton", QStringLiteral("Neuen Ordner erstellen")},
            {"listModeButton", QStringLiteral("Liste")},
            {"detailModeButton", QStringLiteral("Details")},
    };
    for (const auto &tip : tips) {
        if (auto *button = dialog->findChild<QToolButton *>(QLatin1String(tip.name)))
            button->setToolTip(tip.tip);
    }
    return dialog;
}

void discardQtSettings()
{
    // Qt's dialogs make their QSettings from a scope and an organisation, which always take the
    // native format; the INI format goes the same way. The system's settings are not read either,
    // so that what another program noted there cannot change the dialog.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, qtSettingsNowhere());
    }
    // The first call notes whether the notes that no path stops were there before.
    removeQtDialogNotes();
}

DialogFileChooser::DialogFileChooser(QWidget *parent)
    : mParent(parent)
{ }

std::optional<QString> DialogFileChooser::askSaveName()
{
    return ask(QFileDialog::AcceptSave);
}

std::optional<QString> DialogFileChooser::askOpenName()
{
    return ask(QFileDialog::AcceptOpen);
}

std::unique_ptr<FileChooser> DialogFileChooser::forWindow(QWidget *window)
{
    return std::make_unique<DialogFileChooser>(window);
}

std::optional<QString> DialogFileChooser::ask(QFileDialog::AcceptMode mode)
{
    // The folder of the last name stays for the next question, as the dialog of a program that
    // changed its current folder would show it; the current folder itself does not change,
    // since the game's level list is read from there.
    QString folder = mFolder;
    if (!files::isFolder(folder))
        folder = QDir::currentPath();
    const std::optional<QString> name = showDialog(mode, folder);
    if (!name || name->isEmpty())
        return std::nullopt;
    mFolder = QFileInfo(*name).absolutePath();
    return name;
}

std::optional<QString> DialogFileChooser::showDialog(QFileDialog::AcceptMode mode,
                                                     const QString &folder)
{
    std::unique_ptr<QFileDialog> dialog = createFileDialog(mParent, mode, folder);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList names = accepted ? dialog->selectedFiles() : QStringList();
    // Qt's dialog notes its history as it goes.
    dialog.reset();
    ui::takeBackFocus(mParent);
    removeQtDialogNotes();
    if (names.isEmpty())
        return std::nullopt;
    return names.constFirst();
}

} // namespace editor
