/*
 * Holds the child tests until the test framework is running, then hands them to it. CHILD_TEST
 * constants queue them through AddChildTest, and RegisterChildTests wraps each body in a
 * ChildTestCase.
 */
#include "support/child_test.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/store_folder.h"

namespace pixmora_test {
namespace {

struct ChildTest {
  const char* suite;
  const char* name;
  const char* file;
  int line;
  ChildTestBody body;
};

// Filled while the test files' constants are initialised, before main.
std::vector<ChildTest>& ChildTests() {
  // A function-local static is built on first use, so an entry from another source file finds the
  // list ready whatever the initialisation order.
  static std::vector<ChildTest> tests;
  return tests;
}

class ChildTestCase : public ::testing::Test {
 public:
  explicit ChildTestCase(ChildTestBody body) : body_(body) {}
  void TestBody() override { body_(); }

 private:
  ChildTestBody body_;
};

}  // namespace

bool AddChildTest(const char* suite, const char* name, const char* file, int line, ChildTestBody body) {
  ChildTests().push_back({suite, name, file, line, body});
  return true;
}

void RegisterChildTests() {
  if (ChildFolder().isEmpty()) return;
  for (const ChildTest& test : ChildTests()) {
    ::testing::RegisterTest(test.suite, test.name, nullptr, nullptr, test.file, test.line,
                            [body = test.body]() -> ::testing::Test* { return new ChildTestCase(body); });
  }
}

}  // namespace pixmora_test
