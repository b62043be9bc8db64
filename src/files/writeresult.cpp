/*
 * Turns the failure code of a write into the German sentence that tells the user the reason,
 * through one switch that keeps no state.
 */
#include "writeresult.h"

namespace files {

QString reasonText(WriteFailure failure)
{
    // Without a default label, a compiler that checks switches over enums can warn when
    // WriteFailure gains a value that has no sentence here.
    switch (failure) {
    case WriteFailure::None:
    // Both give a null QString, so a caller that puts the reason on a line of its own has to test
    // for empty first.
    case WriteFailure::SourceFailed:
        return {};
    case WriteFailure::DiskFull:
        return QStringLiteral("Der Datenträger ist voll.");
    case WriteFailure::ReadOnlyFile:
        return QStringLiteral("Die Datei ist schreibgeschützt.");
    case WriteFailure::ReadOnlyDisk:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case WriteFailure::NoFolder:
        return QStringLiteral("Der Ordner existiert nicht.");
    case WriteFailure::Vanished:
        return QStringLiteral("Die Datei wurde inzwischen entfernt oder umbenannt.");
    case WriteFailure::Appeared:
        return QStringLiteral("Inzwischen liegt dort eine andere Datei.");
    case WriteFailure::Folder:
        return QStringLiteral("Dort liegt ein Ordner.");
    case WriteFailure::NotAFile:
        return QStringLiteral("Das ist keine gewöhnliche Datei.");
    case WriteFailure::NameTooLong:
        return QStringLiteral("Der Name ist zu lang.");
    case WriteFailure::InvalidName:
        return QStringLiteral("Der Name enthält Zeichen, die hier nicht erlaubt sind.");
    case WriteFailure::AccessDenied:
        return QStringLiteral("Zugriff verweigert.");
    case WriteFailure::LinkLoop:
        return QStringLiteral("Die Verknüpfungen führen im Kreis.");
    case WriteFailure::InUse:
        return QStringLiteral("Die Datei wird von einem anderen Programm benutzt.");
    case WriteFailure::RightsNotKept:
        return QStringLiteral("Die Zugriffsrechte der alten Datei ließen sich nicht übernehmen.");
    case WriteFailure::DeviceError:
        return QStringLiteral("Der Datenträger meldet einen Fehler.");
    case WriteFailure::NotReady:
        return QStringLiteral("Der Datenträger ist nicht bereit oder nicht mehr angeschlossen.");
    case WriteFailure::NetworkError:
        return QStringLiteral("Die Netzwerkverbindung ist gestört.");
    // WriteResult counts this as a failure too, since only None succeeds, although the new
    // contents already stand under the file's name; hence the sentence says that the file is
    // written.
    case WriteFailure::NotLasting:
        return QStringLiteral("Die Datei ist geschrieben, aber noch nicht sicher auf dem "
                              "Datenträger.");
    case WriteFailure::Changed:
        return QStringLiteral("Ein anderes Programm schreibt die Datei gerade auch.");
    // Leaves the switch for the sentence after it, where a number cast to WriteFailure that
    // matches no case ends up as well.
    case WriteFailure::Unknown:
        break;
    }
    return QStringLiteral("Das System nennt keinen bekannten Grund.");
}

} // namespace files
