// The part of a test that runs in a second process of this test binary (a
// writer to kill, a rival writer, an unprivileged user), started by
// StartChild with a filter that names it. It is a test only in that child:
// the test process itself never registers it, so a normal run neither lists
// it nor reports it as skipped.
//
//   CHILD_TEST(StoreChild, WritesUntilKilled) { ...the child's steps... }
#pragma once

namespace pixmora_test {

using ChildTestBody = void (*)();

// Keeps a child test for RegisterChildTests; true, to initialise a constant.
bool AddChildTest(const char* suite, const char* name, const char* file, int line, ChildTestBody body);

// In a process StartChild started, makes every child test a test of the
// framework; elsewhere does nothing. Called between the framework's start and
// the run.
void RegisterChildTests();

}  // namespace pixmora_test

#define CHILD_TEST(suite, name)                                                                     \
  void suite##_##name##_ChildBody();                                                                \
  [[maybe_unused]] const bool suite##_##name##_ChildAdded =                                         \
      ::pixmora_test::AddChildTest(#suite, #name, __FILE__, __LINE__, &suite##_##name##_ChildBody); \
  void suite##_##name##_ChildBody()
