// The yardstick of the start-up benchmark: a bare Qt Widgets window with a menu
// bar, placed and sized as the viewer places its main window. The menus carry
// the viewer's captions so that both draw the same Japanese text in the same
// font; there is nothing else: no translation, icon, settings or views.
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare");
  auto* bar = new QMenuBar(&window);
  bar->setNativeMenuBar(false);
  QMenu* file = bar->addMenu("ファイル(&F)");
  file->addAction("開く(&O)");
  file->addSeparator();
  file->addAction("印刷(&P)");
  file->addSeparator();
  file->addAction("終了(&X)");
  QMenu* view = bar->addMenu("表示(&V)");
  view->addAction("フォームサイズに合わせる");
  view->addAction("画像サイズに合わせる");
  view->addSeparator();
  view->addAction("プレビュー表示");
  bar->addMenu("ヘルプ(&H)")->addAction("バージョン(&V)");
  const QRect screen = window.screen()->geometry();
  window.setGeometry(screen.width() / 10, screen.height() / 10, screen.width() / 3, screen.height() / 3);
  bar->setGeometry(0, 0, window.width(), bar->sizeHint().height());
  window.show();
  return app.exec();
}
