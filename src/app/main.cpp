#include "platformstart.h"
#include "program.h"
#include "qttranslation.h"
#include "filechooser.h"
#include "startup.h"
#include "prompter.h"
#include "windowparts.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char *argv[])
{
    app::prepareWindowSystem();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZizorAvir"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    // Qt's own texts too (key names such as "Strg" in the menus, the file dialog's context menus
    // and messages) are German.
    app::installGermanQtTexts(app);
    // Qt's file dialog notes its history and view in the user's settings at every use; the
    // program writes nothing but levels and DATEN.DAT, so those notes end with the run.
    const editor::TemporaryQtSettings qtSettings;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zizoravir.png")));
    app::introduceToDesktop();

    ui::MessageBoxPrompter prompter;
    std::unique_ptr<app::Program> program;
    if (!editor::runStartup(prompter, [&] { program = std::make_unique<app::Program>(prompter); }))
        return 1;

    ui::showWindow(&program->editorWindow());
    return QApplication::exec();
}
