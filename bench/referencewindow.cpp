// The floor for the editor's start-up: a bare Qt window of the editor's size with the same menu
// bar and three buttons, and nothing else.
#include "menubarfit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // CustomizeWindowHint drops Qt's default decorations, so only the title, system menu and close
    // button named here appear, with no minimise or maximise button.
    QMainWindow window(nullptr,
                       Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("ZizorAvir"));

    auto *client = new QWidget(&window);
    client->setFixedSize(162, 209);
    window.setCentralWidget(client);
    const struct
    {
        const char *text;
        QRect place;
    } buttons[] = {{"Alles füllen", QRect(0, 160, 81, 25)},
                   {"Alles lehren", QRect(80, 160, 81, 25)},
                   {"Umkehren", QRect(0, 184, 161, 25)}};
    // The fixed places overlap by one pixel so that neighbouring borders coincide: the first
    // button covers x 0 to 80 and the second starts at 80, and the lower one starts at 184, the
    // last row of the upper pair. It ends at 184 + 25 = 209, the client's height.
    for (const auto &design : buttons)
        (new QPushButton(QString::fromUtf8(design.text), client))->setGeometry(design.place);

    QMenuBar *bar = window.menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&Datei"));
    for (const char *item : {"Neu", "Laden", "Speichern"})
        file->addAction(QString::fromUtf8(item));
    file->addSeparator();
    file->addAction(QStringLiteral("Beenden"));
    QMenu *help = bar->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("Hilfe"));
    help->addSeparator();
    help->addAction(QStringLiteral("Über"));
    bar->addAction(QStringLiteral("&Einstellungen"));
    editor::fitMenuBar(bar, 162);

    // The size hint adds the menu bar's height to the fixed client area, so it is asked for only
    // after the bar is filled and fitted.
    window.setFixedSize(window.sizeHint());
    window.move(220, 179);
    window.show();
    return QApplication::exec();
}
