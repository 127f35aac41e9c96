// Which dispatched step this thread is in. A step is one stretch of a
// handler's own code: it begins when Dispatch calls the handler and ends when
// the handler returns, and a handler dispatched in the middle of it (an event
// a modal loop delivers, a form the handler loads) ends it too, the rest of
// the outer handler being a new step. Work that may be reused only while
// nothing else can have happened in between compares these.
#pragma once

#include <cstdint>

namespace forms {

// Never the same number twice in one run; 0 outside any dispatched handler.
std::uint64_t CurrentStep() noexcept;

// Dispatch's mark of a handler's run, for as long as it lives.
class DispatchedStep {
 public:
  DispatchedStep() noexcept;
  ~DispatchedStep();
  DispatchedStep(const DispatchedStep&) = delete;
  DispatchedStep& operator=(const DispatchedStep&) = delete;

 private:
  std::uint64_t outer_;
};

}  // namespace forms
