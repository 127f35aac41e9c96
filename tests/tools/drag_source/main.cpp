// pixmora-drag-source X Y FILE...: a small window at X, Y; pressing the mouse
// on it drags FILE... as file: URLs, the way a file manager does. Prints
// "dropped" or "ignored" when the drag ends.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle("pixmora-drag-source");
    setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::darkGray);
    setPalette(palette);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("%s\n", done == Qt::IgnoreAction ? "ignored" : "dropped");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: pixmora-drag-source X Y FILE...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (qsizetype i = 3; i < args.size(); ++i) urls << QUrl::fromLocalFile(QFileInfo(args[i]).absoluteFilePath());
  DragSource source(urls);
  source.setGeometry(args[1].toInt(), args[2].toInt(), 120, 80);
  source.show();
  return QApplication::exec();
}
