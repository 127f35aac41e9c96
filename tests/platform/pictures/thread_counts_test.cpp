// Threads are sized from the CPUs this process may use, not from the
// machine's. Run again with PIXMORA_TWO_CPUS=1, the test first restricts
// itself to two of its CPUs, as `taskset -c 0,1` would, before anything has
// asked how many there are.
#include <gtest/gtest.h>
#include <sched.h>

#include <QByteArray>
#include <algorithm>

#include "platform/pictures/internal/worker_pool.h"
#include "platform/system/native/cpu_budget.h"

namespace {

TEST(ThreadCounts, FollowTheCpusThisProcessMayUse) {
  if (qEnvironmentVariableIsSet("PIXMORA_TWO_CPUS")) {
    cpu_set_t allowed, two;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "this process may use only one CPU";
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &two);
        ++taken;
      }
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(forms::UsableCpus(), 2u);
  }
  EXPECT_EQ(forms::WorkerCount(), std::min(forms::UsableCpus(), 10u));
}

}  // namespace
