// The start-up benchmark's yardstick for showing a picture: the least a Qt
// Widgets program does to show a bitmap, one QLabel holding it, placed and
// sized as the viewer places its main window. No menu bar, translation,
// icon, settings or second view.
//
//   bench_startup_viewer FILE
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label;
  label.setWindowTitle("Bare viewer");
  label.setScaledContents(true);
  if (argc > 1) label.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
  const QRect screen = label.screen()->geometry();
  label.setGeometry(screen.width() / 10, screen.height() / 10, screen.width() / 3, screen.height() / 3);
  label.show();
  return app.exec();
}
