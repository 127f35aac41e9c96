// Threads are sized from the CPUs this process may use, not from the
// machine's: this test also runs under `taskset -c 0,1`, and is then told
// to expect two.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>

#include "platform/pictures/internal/worker_pool.h"
#include "platform/system/internal/cpu_budget.h"

namespace {

TEST(ThreadCounts, FollowTheCpusThisProcessMayUse) {
  const QByteArray expected = qgetenv("PIXMORA_EXPECT_CPUS");
  if (!expected.isEmpty()) {
    EXPECT_EQ(forms::UsableCpus(), expected.toUInt());
  }
  EXPECT_EQ(forms::WorkerCount(), std::min(forms::UsableCpus(), 10u));
}

}  // namespace
