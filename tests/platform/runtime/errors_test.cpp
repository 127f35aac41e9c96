// The layer's errors: a number raised without a text of its own carries
// the run time's description of it, and whatever escapes a step becomes the
// layer's error.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/runtime/errors.h"

namespace {

using namespace forms;

TEST(ErrorDescriptions, AreTheRunTimesTextsAndNoneForANumberItDoesNotKnow) {
  EXPECT_EQ(DefaultDescription(kErrNoSuchElement), "Control array element does not exist");
  EXPECT_EQ(DefaultDescription(kErrCancel), "Cancel was selected.");
  EXPECT_EQ(DefaultDescription(kErrPathFileAccess), "Path/File access error");
  EXPECT_EQ(DefaultDescription(12345), "");
  EXPECT_EQ(DefaultDescription(0), "");
}

struct InFlight {
  const char* name;
  void (*raise)();
  int number;
  std::string description;
};

class CurrentErrorTest : public ::testing::TestWithParam<InFlight> {};

TEST_P(CurrentErrorTest, TurnsTheExceptionInFlightIntoTheRunTimesError) {
  const InFlight& c = GetParam();
  try {
    c.raise();
    FAIL() << "nothing was thrown";
  } catch (...) {
    const Error error = CurrentError();
    EXPECT_EQ(error.Number(), c.number);
    EXPECT_EQ(error.Description(), c.description);
    EXPECT_EQ(error.what(), c.description);
  }
}

// Under the continue-on-failure policy a step that fails in any way is
// recorded as its run-time error, and the next step runs.
TEST_P(CurrentErrorTest, UnderTheContinueOnFailurePolicyIsRecordedAndTheNextStepRuns) {
  const InFlight& c = GetParam();
  bool nextRan = false;
  ResumeNext resume;
  resume(c.raise);
  EXPECT_EQ(Err.Number, c.number);
  EXPECT_EQ(Err.Description, c.description);
  resume([&] { nextRan = true; });
  EXPECT_TRUE(nextRan);
  EXPECT_EQ(Err.Number, c.number) << "a step that succeeds leaves the error recorded";
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, CurrentErrorTest,
    ::testing::Values(InFlight{"RaisedWithItsOwnText", [] { Raise(kErrPathNotFound, "gone"); }, kErrPathNotFound,
                               "gone"},
                      InFlight{"RaisedWithoutATextGetsTheRunTimesDescription", [] { Raise(kErrInvalidPicture); },
                               kErrInvalidPicture, "Invalid picture"},
                      InFlight{"RaisedWithoutATextForANumberWithoutADescription", [] { Raise(12345); }, 12345, ""},
                      InFlight{"OutOfMemoryIsSeven", [] { throw std::bad_alloc(); }, kErrOutOfMemory, "Out of memory"},
                      InFlight{"OtherExceptionIsAnInternalErrorWithItsText",
                               [] { throw std::length_error("too long"); }, kErrInternal, "too long"},
                      InFlight{"AnythingElseIsAnInternalError", [] { throw 42; }, kErrInternal, "Internal error"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
