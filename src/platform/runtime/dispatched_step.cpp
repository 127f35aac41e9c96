#include "platform/runtime/native/dispatched_step.h"

#include <atomic>

namespace forms {
namespace {

std::atomic<std::uint64_t> lastStep{0};
thread_local std::uint64_t currentStep = 0;

std::uint64_t NextStep() noexcept { return lastStep.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

std::uint64_t CurrentStep() noexcept { return currentStep; }

DispatchedStep::DispatchedStep() noexcept : outer_(currentStep) { currentStep = NextStep(); }

// The handler this one interrupted goes on in a new step.
DispatchedStep::~DispatchedStep() { currentStep = outer_ == 0 ? 0 : NextStep(); }

}  // namespace forms
