// The floor for the program's start-up under Windows: a 200 x 80 widget holding one label, at a
// fixed place, so that a benchmark can watch one pixel of it appear.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Hallo"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hallo, Kavro"), &window));
    window.setFixedSize(200, 80);
    window.move(600, 400);
    window.show();
    return QApplication::exec();
}
