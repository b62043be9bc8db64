#include "filecommands.h"

#include "filechooser.h"
#include "launcher.h"
#include "inputfile.h"
#include "nameinfo.h"
#include "readlimits.h"
#include "replacefile.h"
#include "levelfile.h"
#include "levelgrid.h"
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

} // namespace

FileCommands::FileCommands(ui::Prompter &prompter, model::LevelGrid &grid, FileChooser &chooser,
                           Launcher &launcher)
    : mPrompter(prompter)
    , mGrid(grid)
    , mChooser(&chooser)
    , mLauncher(&launcher)
{ }

std::optional<QString> FileCommands::askName(bool saving)
{
    for (;;) {
        std::optional<QString> name = saving ? mChooser->askSaveName() : mChooser->askOpenName();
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
            && !mPrompter.askYesNo(ErrorTitle,
                                   QStringLiteral("Die Datei ") + QDir::toNativeSeparators(*name)
                                           + QStringLiteral(" ist bereits vorhanden. Wollen sie "
                                                            "diese Datei überschreiben?")))
            continue;
        if (!name->endsWith(LevelExtension, Qt::CaseSensitive)) {
            mPrompter.inform(NoteTitle, QStringLiteral("Die Erweiterung muß KVR sein!"));
            continue;
        }
        // The old file stays as it was unless the new one was written completely; only a level
        // file is replaced, never a folder, a device or a pipe of that name. The second line
        // says what to fix.
        const files::WriteResult written = files::replaceFile(*name, model::WriteLevel(mGrid));
        if (!written) {
            QString message = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(*name)
                    + QStringLiteral(" konnte nicht gespeichert werden.");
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
            mPrompter.inform(ErrorTitle,
                             QStringLiteral("Die Datei ") + QDir::toNativeSeparators(*name)
                                     + QStringLiteral(" wurde nicht gefunden. Wählen sie bitte "
                                                      "eine andere aus."));
            continue;
        }
        if (!name->endsWith(LevelExtension, Qt::CaseSensitive)) {
            mPrompter.inform(NoteTitle, QStringLiteral("Die Erweiterung muß KVR sein!"));
            continue;
        }
        if (!file.isOpen()) {
            mPrompter.inform(ErrorTitle,
                             QStringLiteral("Die Datei ") + QDir::toNativeSeparators(*name)
                                     + QStringLiteral(" konnte nicht gelesen werden."));
            continue;
        }
        // Read into an empty field of its own, which takes the place of the level being edited
        // only once the file proved not too long; a read error midway keeps what was read.
        model::LevelGrid loaded;
        model::ReadLevel(file, loaded);
        static_assert(files::MaxLevelFileSize == std::int64_t(64) << 20,
                      "the message names the bound");
        if (file.tooLong()) {
            mPrompter.inform(ErrorTitle,
                             QStringLiteral("Die Datei ") + QDir::toNativeSeparators(*name)
                                     + QStringLiteral(" ist länger als 64 MiB und wurde nicht "
                                                      "geladen."));
            continue;
        }
        mGrid = loaded;
        emit levelLoaded();
        return;
    }
}

void FileCommands::startNew()
{
    if (!mPrompter.askYesNo(QStringLiteral("Neu"),
                            QStringLiteral("Wollen sie wirklich ein neues Level editieren?")))
        return;
    if (mLauncher->startNewCopy()) {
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
