// Inside the layer: the program's run, which ends with its last window.
#pragma once

namespace forms {

struct ProgramState {
  static void LastWindowUnloaded();
  static bool Ended();
  static void Reset();  // tests: a fresh run
};

}  // namespace forms
