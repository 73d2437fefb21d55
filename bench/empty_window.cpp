// The yardstick of startup_bench: an empty window of the given size, built like
// the program, shown the moment the application exists.

#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    window.setFixedSize(width, height);
    window.setWindowTitle(QStringLiteral("Empty"));
    window.show();
    return QApplication::exec();
}
