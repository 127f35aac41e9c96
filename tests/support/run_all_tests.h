// RUN_ALL_TESTS, but a run in which a test was skipped (GTEST_SKIP) and none
// failed ends with status 77, which ctest shows as skipped (the tests'
// SKIP_RETURN_CODE) rather than as passed.
#pragma once

#include <gtest/gtest.h>

namespace pixmora_test {

inline constexpr int kSkippedStatus = 77;

inline int RunAllTests() {
  const int status = RUN_ALL_TESTS();
  if (status == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return kSkippedStatus;
  return status;
}

}  // namespace pixmora_test
