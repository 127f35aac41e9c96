/*
 * Unloading the last window sets a process-wide flag, which lasts until Reset, and exits the event
 * loop with code 0.
 */
#include "platform/forms/internal/program_state.h"

#include <QCoreApplication>

namespace forms {
namespace {
bool ended = false;
}

void ProgramState::LastWindowUnloaded() {
  ended = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}
bool ProgramState::Ended() { return ended; }
void ProgramState::Reset() { ended = false; }

}  // namespace forms
