#pragma once

#include "scriptedprompter.h"

#include <QDir>
#include <QString>

// The program's messages and questions, as the user reads them.
namespace testsupport {

// The editor window.
inline const Prompt StartCellMessage {
        Prompt::Ok, "Hinweis",
        "Hier fängt immer der Kavro an. Deswegen können sie hier keine Mauer hinsetzen!"};
inline const Prompt QuitQuestion {Prompt::YesNo, "Ende",
                                  "Wollen sie wirklich schon dieses Programm beenden?"};

// Saving and loading a level; `name` is the name the dialog returned, shown with the system's
// own separators.
inline Prompt overwriteQuestion(const QString &name)
{
    return {Prompt::YesNo, "Fehler",
            "Die Datei " + QDir::toNativeSeparators(name)
                    + " ist bereits vorhanden. Wollen sie diese Datei überschreiben?"};
}

inline Prompt notFound(const QString &name)
{
    return {Prompt::Ok, "Fehler",
            "Die Datei " + QDir::toNativeSeparators(name)
                    + " wurde nicht gefunden. Wählen sie bitte eine andere aus."};
}

/** That the level could not be saved, and on a second line why. */
inline Prompt notSaved(const QString &name, const QString &reason)
{
    return {Prompt::Ok, "Fehler",
            "Die Datei " + QDir::toNativeSeparators(name) + " konnte nicht gespeichert werden.\n"
                    + reason};
}

inline Prompt notRead(const QString &name)
{
    return {Prompt::Ok, "Fehler",
            "Die Datei " + QDir::toNativeSeparators(name) + " konnte nicht gelesen werden."};
}

inline Prompt tooLong(const QString &name)
{
    return {Prompt::Ok, "Fehler",
            "Die Datei " + QDir::toNativeSeparators(name)
                    + " ist länger als 64 MiB und wurde nicht geladen."};
}

inline const Prompt WrongExtension {Prompt::Ok, "Hinweis", "Die Erweiterung muß KVR sein!"};

// "Neu": a new copy of the program, and what is asked when it cannot be started.
inline const Prompt NewQuestion {Prompt::YesNo, "Neu",
                                 "Wollen sie wirklich ein neues Level editieren?"};
inline const Prompt StartFailedQuestion {
        Prompt::YesNo, "Fehler",
        "Die Programmdatei wurde nicht im aktuellen Verzeichnis gefunden. Haben sie das Programm "
        "im Verzeichnisses des Programms gestartet?"};
inline const Prompt StartFailedEnd {
        Prompt::Ok, "Ende",
        "Die Programmdatei wurde nicht gefunden! Starten sie das "
        "Programm nocheinmal neu und wenden sie sich an den Hersteller."};
inline const Prompt StartFailedEndQuestion {
        Prompt::YesNo, "Ende",
        "Die Programmdatei kann nicht gefunden werden! Starten sie das Programm nächstens im "
        "Verzeichnis das Programms. Wollen sie das Programm jetzt beenden?"};

// The level list: what the settings window shows when DATEN.DAT cannot be read, and the
// messages of the settings and selection windows.
inline const QString ListError = QStringLiteral(
        "Fehler: Die Datei DATEN.DAT konnte nicht gefunden/geöffnet/gelesen werden!");
inline const Prompt ListWriteError {Prompt::Ok, "Fehler",
                                    "Fehler beim schreiben/lesen/finden der Datei DATEN.DAT!"};
inline const Prompt ResetQuestion {
        Prompt::YesNo, "Originaleinstellungen wiederherstellen",
        "Wollen sie wirklich die Originaleinstellungen wiederherstellen? "
        "(Die aktuellen Einstellungen gehen dabei verloren!)"};
inline const Prompt ResetDone {Prompt::Ok, "Wiederherstellen",
                               "Originaleinstellungen wurden wiederhergestellt!"};
inline const Prompt NothingPicked {Prompt::Ok, "Hinweis",
                                   "Du must mindestens eine Datei auswählen!"};
inline const Prompt Saved {Prompt::Ok, "Hinweis", "Änderung wurde abgespeichert."};
inline const Prompt RecreateQuestion {
        Prompt::YesNo, "Fehler",
        "Datei konnte nicht richtig gelesen werden. Soll eine neue Datei erstellt werden?"};
inline const Prompt Recreated {Prompt::Ok, "Hinweis", "Daten wurden abgespeichert."};

} // namespace testsupport
