// The start of the benchmarks that time the program's windows: as the
// program starts, but in a home of its own, with the open dialog's answers
// scripted, and the main window shown before anything is timed.
#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "platform/pictures/native/heap_policy.h"
#include "platform/testing/testing.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"
#include "support/test_env.h"

namespace pixmora_bench {

// A home of its own, in place before the application looks for one; the
// benchmarks write their pictures there too.
struct PrivateHome {
  PrivateHome() { pixmora_test::UsePrivateFolders(folder.path()); }
  QString FilePath(const QString& name) const { return folder.filePath(name); }
  QTemporaryDir folder;
};

// `bench_... [RUNS ...]`: the first argument, when it gives some, is the
// runs of every case.
struct MainWindowBench {
  MainWindowBench(int& argc, char** argv) : app(argc, argv), runsGiven(argc > 1 ? std::atoi(argv[1]) : 0) {
    forms::KeepHeapForPictures();  // as the program does at start-up
  }

  // The main window loaded and shown; false when it never appears.
  static bool ShowMainWindow() {
    forms::Load(pixmora::Form1);
    pixmora::Form1.Show();
    return QTest::qWaitForWindowExposed(forms::testing::NativeWindow(pixmora::Form1));
  }

  int Runs(int usual) const { return runsGiven > 0 ? runsGiven : usual; }

  PrivateHome home;
  QApplication app;
  pixmora_test::ScriptedModal modal;
  int runsGiven;
};

}  // namespace pixmora_bench
