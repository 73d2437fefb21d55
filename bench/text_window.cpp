// What any window pays beyond the empty one for its first line of text and,
// as text_icons_window, for the seven standard icons of the program's command
// strip too: the floor under the program's own start-up, for startup_bench.
//
//   startup_bench 31 build/bench/text_window
//   startup_bench 31 build/bench/text_icons_window

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // The size startup_bench gives, the program's window in the screen's pixels
    // (Qt scales this window by the font resolution, the program scales itself);
    // the program's size at 96 pixels per inch when run alone.
    const qreal ratio = app.devicePixelRatio();
    const int width = argc > 2 ? std::atoi(argv[1]) : 734;
    const int height = argc > 2 ? std::atoi(argv[2]) : 588;
    window.setFixedSize(qRound(width / ratio), qRound(height / ratio));
    window.setWindowTitle(QStringLiteral("Text"));
    auto *label = new QLabel(QStringLiteral("Sleevo  disc label designer"), &window);
    label->move(193, 7);
#ifdef WITH_ICONS
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_FileIcon,        QStyle::SP_DialogOpenButton,       QStyle::SP_DialogSaveButton,
        QStyle::SP_DriveFDIcon,     QStyle::SP_FileDialogDetailedView, QStyle::SP_ArrowRight,
        QStyle::SP_DialogCloseButton};
    int left = 8;
    for (const QStyle::StandardPixmap icon : icons) {
        auto *button = new QToolButton(&window);
        button->setIcon(window.style()->standardIcon(icon));
        button->setGeometry(left, 52, 72, 34);
        left += 76;
    }
#endif
    window.show();
    return QApplication::exec();
}
