#include "filecommands.h"

#include "filechooser.h"
#include "launcher.h"
#include "inputfile.h"
#include "leveldocument.h"
#include "nameinfo.h"
#include "readlimits.h"
#include "writeresult.h"
#include "prompter.h"

#include <QDir>

namespace editor {

namespace {

const QString ErrorTitle = QStringLiteral("Fehler");
const QString NoteTitle = QStringLiteral("Hinweis");
const QString EndTitle = QStringLiteral("Ende");
const QString LevelExtension = QStringLiteral(".KVR");

bool isPattern(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

/** What a message says of a file. */
enum class FileNote {
    Exists,     // the question before a save over it
    NotSaved,   // a save failed
    NotFound,   // nothing of that name, or no regular file
    Unreadable, // a regular file that could not be read
    TooLong,    // longer than a level file may be
};

/** "Die Datei NAME ...": the message on the file `name`, as the system writes the name. */
QString fileMessage(const QString &name, FileNote note)
{
    static_assert(files::MaxLevelFileSize == std::int64_t(64) << 20,
                  "the message on a file too long names the bound");
    QString what;
    switch (note) {
    case FileNote::Exists:
        what = QStringLiteral(" ist bereits vorhanden. Wollen sie diese Datei überschreiben?");
        break;
    case FileNote::NotSaved:
        what = QStringLiteral(" konnte nicht gespeichert werden.");
        break;
    case FileNote::NotFound:
        what = QStringLiteral(" wurde nicht gefunden. Wählen sie bitte eine andere aus.");
        break;
    case FileNote::Unreadable:
        what = QStringLiteral(" konnte nicht gelesen werden.");
        break;
    case FileNote::TooLong:
        what = QStringLiteral(" ist länger als 64 MiB und wurde nicht geladen.");
        break;
    }
    return QStringLiteral("Die Datei ") + QDir::toNativeSeparators(name) + what;
}

} // namespace

FileCommands::FileCommands(ui::Prompter &prompter, document::LevelDocument &document,
                           FileChooser &chooser, Launcher &launcher)
    : mPrompter(prompter)
    , mDocument(document)
    , mChooser(chooser)
    , mLauncher(launcher)
{ }

std::optional<QString> FileCommands::askName(bool saving)
{
    for (;;) {
        std::optional<QString> name = saving ? mChooser.askSaveName() : mChooser.askOpenName();
        // A wildcard is a filter to look through, never the name of a level.
        if (!name || !isPattern(*name))
            return name;
    }
}

void FileCommands::saveLevel()
{
    for (;;) {
        const std::optional<QString> name = askName(true);
        if (!name)
            return;

        if (files::nameTaken(*name)
            && !mPrompter.askYesNo(ErrorTitle, fileMessage(*name, FileNote::Exists)))
            continue;
        if (!name->endsWith(LevelExtension, Qt::CaseSensitive)) {
            mPrompter.inform(NoteTitle, QStringLiteral("Die Erweiterung muß KVR sein!"));
            continue;
        }
        // The old file stays as it was unless the new one was written completely; only a level
        // file is replaced, never a folder, a device or a pipe of that name. The second line
        // says what to fix.
        const files::WriteResult written = mDocument.save(*name);
        if (!written) {
            QString message = fileMessage(*name, FileNote::NotSaved);
            const QString reason = files::reasonText(written.failure());
            if (!reason.isEmpty())
                message += QLatin1Char('\n') + reason;
            mPrompter.inform(ErrorTitle, message);
        }
        return;
    }
}

void FileCommands::loadLevel()
{
    for (;;) {
        const std::optional<QString> name = askName(false);
        if (!name)
            return;

        // A folder, a device or a pipe is no level file; reading one would empty the field and
        // then read nothing, or never end. It is opened before the field is emptied, so that a
        // file that cannot be read keeps the level being edited.
        files::InputFile file(*name, files::MaxLevelFileSize);
        if (file.state() == files::InputFile::State::NotAFile) {
            mPrompter.inform(ErrorTitle, fileMessage(*name, FileNote::NotFound));
            continue;
        }
        if (!name->endsWith(LevelExtension, Qt::CaseSensitive)) {
            mPrompter.inform(NoteTitle, QStringLiteral("Die Erweiterung muß KVR sein!"));
            continue;
        }
        if (!file.isOpen()) {
            mPrompter.inform(ErrorTitle, fileMessage(*name, FileNote::Unreadable));
            continue;
        }
        // The level being edited stays unless the file proved not too long; a read error midway
        // keeps what was read.
        if (mDocument.load(file) == document::LoadResult::TooLong) {
            mPrompter.inform(ErrorTitle, fileMessage(*name, FileNote::TooLong));
            continue;
        }
        return;
    }
}

void FileCommands::startNew()
{
    if (!mPrompter.askYesNo(QStringLiteral("Neu"),
                            QStringLiteral("Wollen sie wirklich ein neues Level editieren?")))
        return;
    if (mLauncher.startNewCopy()) {
        emit endRequested();
        return;
    }
    if (mPrompter.askYesNo(ErrorTitle,
                           QStringLiteral("Die Programmdatei wurde nicht im aktuellen Verzeichnis "
                                          "gefunden. Haben sie das Programm im Verzeichnisses des "
                                          "Programms gestartet?"))) {
        mPrompter.inform(EndTitle,
                         QStringLiteral("Die Programmdatei wurde nicht gefunden! Starten sie das "
                                        "Programm nocheinmal neu und wenden sie sich an den "
                                        "Hersteller."));
        emit endRequested();
        return;
    }
    if (mPrompter.askYesNo(EndTitle,
                           QStringLiteral("Die Programmdatei kann nicht gefunden werden! Starten "
                                          "sie das Programm nächstens im Verzeichnis das "
                                          "Programms. Wollen sie das Programm jetzt beenden?")))
        emit endRequested();
}

} // namespace editor
