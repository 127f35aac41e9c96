// The main of the tests that need Qt's image readers: a GUI application on
// the offscreen platform, and no more of the program than the layer.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/pictures/native/heap_policy.h"
#include "platform/pictures/native/qt_reader_limit.h"
#include "support/run_all_tests.h"

int main(int argc, char** argv) {
  // Offscreen, with the screens a test run may configure for it.
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  forms::KeepHeapForPictures();
  forms::LiftQtReaderLimit();  // as the program does at start-up
  testing::InitGoogleTest(&argc, argv);
  return pixmora_test::RunAllTests();
}
