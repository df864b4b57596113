// The reference for start-up: a bare Qt program that shows one empty window
// of the program's size and place, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setGeometry(25, 163, 713, 459);
    window.show();
    return application.exec();
}
