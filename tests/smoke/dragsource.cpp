// A file manager's part in a drop, for the real-window tests: a small window at
// (x, y) that starts dragging the file it was given when pressed.
//
//   smoke_dragsource FILE X Y

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QString file) : mFile(std::move(file))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setStyleSheet(QStringLiteral("background: #3050c0"));
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(mFile)});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QString mFile;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 80, 80);
    source.show();
    return QApplication::exec();
}
