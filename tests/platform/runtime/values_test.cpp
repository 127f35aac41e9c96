/*
 * Checks 16-bit Integer arithmetic, CInt's rounding and ResumeNext's error record at their limits,
 * with OverflowNumber turning a raised Error into a number to compare.
 */
#include "platform/runtime/values.h"

#include <gtest/gtest.h>

#include "platform/runtime/errors.h"

using forms::CInt;
using forms::Error;
using forms::Integer;

namespace {

// Gives 0 when nothing is raised, so a missing overflow shows as 0 against the expected 6.
int OverflowNumber(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

TEST(IntegerTest, ArithmeticRaisesOverflowJustPastTheEdges) {
  EXPECT_EQ((Integer(32766) + 1).value(), 32767);
  EXPECT_EQ((Integer(-32767) - 1).value(), -32768);
  EXPECT_EQ((Integer(181) * 181).value(), 32761);
  EXPECT_EQ(OverflowNumber([] { return Integer(32767) + 1; }), 6);
  EXPECT_EQ(OverflowNumber([] { return Integer(-32768) - 1; }), 6);
  // 182 * 181 is 32942, past 32767; negating -32768 would need 32768, which does not fit either.
  EXPECT_EQ(OverflowNumber([] { return Integer(182) * 181; }), 6);
  EXPECT_EQ(OverflowNumber([] { return -Integer(-32768); }), 6);
  EXPECT_EQ(OverflowNumber([] { return Integer(40000); }), 6);
}

TEST(CIntTest, RoundsHalfToEvenAndRaisesOutOfRange) {
  struct Row {
    double in;
    int out;
  };
  for (const Row r :
       {Row{82.5, 82}, {83.5, 84}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {32767.4, 32767}, {-32768.5, -32768}})
    EXPECT_EQ(CInt(r.in).value(), r.out) << r.in;
  // The tie goes to the even 32768, one too many, whereas -32768.5 above ties to -32768 and fits.
  EXPECT_EQ(OverflowNumber([] { return CInt(32767.5); }), 6);
  EXPECT_EQ(OverflowNumber([] { return CInt(-32768.6); }), 6);
  EXPECT_EQ(OverflowNumber([] { return CInt(1e300); }), 6);
}

TEST(ResumeNextTest, SkipsFailingStepsRecordsTheLastAndClearsWhenSwitchedOn) {
  // A stale number, so the 0 below shows that constructing ResumeNext clears it.
  forms::Err.Number = 99;
  forms::ResumeNext resume;
  EXPECT_EQ(forms::Err.Number, 0);
  std::vector<int> ran;
  resume([&] { ran.push_back(1); });
  resume([&] {
    // Leaves the step at once, so 2 is never added.
    forms::Raise(53);
    ran.push_back(2);
  });
  resume([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(forms::Err.Number, 53);
  EXPECT_EQ(forms::Err.Description, "File not found");
  forms::ResumeNext again;
  EXPECT_EQ(forms::Err.Number, 0);
}

}  // namespace
