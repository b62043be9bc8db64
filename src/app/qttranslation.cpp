#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace app {

namespace {

/** Where Qt's German texts are looked for, best first. */
QStringList qtTextFolders()
{
    QStringList folders;
#ifndef Q_OS_WIN
    // The system's copy, which its updates keep in step with the system's Qt. Qt for Windows is
    // linked into the program and knows only the folder it was built in, which on a user's
    // machine is nobody's, or anybody's: there only the program's own copy is read.
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    folders << QString::fromLatin1(BuiltInQtTexts);
    return folders;
}

} // namespace

bool installGermanQtTexts(QCoreApplication &app)
{
    // File types in the file dialog follow the default locale, not the translation. Sizes and
    // dates Qt formats with the system's locale, so the dialog formats them itself.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&app);
    bool loaded = false;
    for (const QString &folder : qtTextFolders()) {
        loaded = translator->load(QStringLiteral("qtbase_de"), folder);
        if (loaded)
            break;
    }
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace app
