// How many CPUs the program sizes its threads for: those its affinity allows,
// and no more than a control group's CPU quota gives it time for.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>
#include <algorithm>

#include "platform/system/native/cpu_budget.h"

namespace {

bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

// The CPUs this process may run on now, as the system counts them.
int AllowedCpus() {
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

TEST(UsableCpus, FollowTheAffinityMask) {
  if (AllowedCpus() < 3) GTEST_SKIP() << "needs three CPUs to restrict to two";
  cpu_set_t all, two;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  const unsigned before = forms::ReadUsableCpus();
  ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);  // as `taskset -c 0,1` would
  EXPECT_EQ(forms::ReadUsableCpus(), 2u);
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(forms::ReadUsableCpus(), before);
  EXPECT_GE(before, 3u);
}

// A quota of one and a half CPUs' time, in a control group of the test's
// own (cgroup v1's cpu controller, as on this kind of machine): two threads.
// The folder of this process's group under cgroup v1's cpu controller.
QString CpuGroupFolder() {
  QFile groups("/proc/self/cgroup");
  if (!groups.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : groups.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(':');
    if (fields.size() == 3 && fields[1].split(',').contains("cpu"))
      return QDir::cleanPath("/sys/fs/cgroup/" + QString::fromUtf8(fields[1]) + QString::fromUtf8(fields[2]));
  }
  return {};
}

TEST(UsableCpus, NoMoreThanTheControlGroupsQuota) {
  const QString home = CpuGroupFolder();
  const QString group = home + "/pixmora-test-" + QString::number(::getpid());
  if (home.isEmpty() || ::mkdir(QFile::encodeName(group).constData(), 0755) != 0)
    GTEST_SKIP() << "cannot make a cpu control group here (needs root and cgroup v1's cpu)";
  const unsigned before = forms::ReadUsableCpus();
  const QByteArray pid = QByteArray::number(::getpid());
  const bool moved = WriteText(group + "/cpu.cfs_period_us", "100000") &&
                     WriteText(group + "/cpu.cfs_quota_us", "150000") && WriteText(group + "/cgroup.procs", pid);
  const unsigned inGroup = forms::ReadUsableCpus();
  const bool back = WriteText(home + "/cgroup.procs", pid);  // back where it was, so the folder can go
  // The group empties a moment after the move.
  for (QDeadlineTimer deadline(5000); ::rmdir(QFile::encodeName(group).constData()) != 0 && !deadline.hasExpired();)
    QThread::msleep(10);
  EXPECT_TRUE(back);
  EXPECT_FALSE(QDir(group).exists()) << "left behind: " << group.toStdString();
  ASSERT_TRUE(moved);
  EXPECT_EQ(inGroup, std::min(before, 2u));
  EXPECT_EQ(forms::ReadUsableCpus(), before);
}

}  // namespace
