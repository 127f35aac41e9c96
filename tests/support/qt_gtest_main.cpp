// The main of every widget test: a private config and runtime folder, then a
// QApplication on the platform the environment names (offscreen by default).
// In a child process a test started, the child's own tests are added.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/pictures/native/heap_policy.h"
#include "platform/pictures/native/qt_reader_limit.h"
#include "support/child_test.h"
#include "support/run_all_tests.h"
#include "support/test_env.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  pixmora_test::UsePrivateFolders(home.path());
  QApplication app(argc, argv);
  forms::KeepHeapForPictures();
  forms::LiftQtReaderLimit();  // as the program does at start-up
  testing::InitGoogleTest(&argc, argv);
  pixmora_test::RegisterChildTests();
  return pixmora_test::RunAllTests();
}
