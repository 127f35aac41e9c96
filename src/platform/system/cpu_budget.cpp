#include "platform/system/native/cpu_budget.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace forms {
namespace {

unsigned AllowedByAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// CPUs' worth of time a quota of `quota` microseconds every `period` gives,
// rounded up: 1.5 CPUs keep two threads busy part of the time, which still
// beats one. 0 when there is no quota.
unsigned FromQuota(double quota, double period) {
  if (!(quota > 0) || !(period > 0)) return 0;
  return static_cast<unsigned>(std::max(1.0, std::ceil(quota / period)));
}

// The control group's quota, the tightest on the way up from this process's
// group: cgroup v2's cpu.max ("max 100000" or "200000 100000"), or v1's
// cpu.cfs_quota_us over cpu.cfs_period_us (-1 when unlimited).
unsigned AllowedByQuota() {
  std::ifstream groups("/proc/self/cgroup");
  unsigned tightest = 0;
  auto take = [&](unsigned cpus) {
    if (cpus > 0) tightest = tightest == 0 ? cpus : std::min(tightest, cpus);
  };
  for (std::string line; std::getline(groups, line);) {
    // "0::/path" on v2; "N:cpu,cpuacct:/path" on v1.
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
    std::string root;
    if (v2) {
      root = "/sys/fs/cgroup";
    } else {
      std::stringstream names(controllers);
      bool cpu = false;
      for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
      if (!cpu) continue;
      root = "/sys/fs/cgroup/" + controllers;
    }
    for (;;) {
      const std::string folder = root + (path == "/" ? "" : path);
      if (v2) {
        std::istringstream max(FirstLine(folder + "/cpu.max"));
        std::string quota;
        double period = 0;
        if (max >> quota >> period && quota != "max") take(FromQuota(std::atof(quota.c_str()), period));
      } else {
        take(FromQuota(std::atof(FirstLine(folder + "/cpu.cfs_quota_us").c_str()),
                       std::atof(FirstLine(folder + "/cpu.cfs_period_us").c_str())));
      }
      if (path.empty() || path == "/") break;
      path = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    }
  }
  return tightest;
}

}  // namespace

unsigned ReadUsableCpus() {
  unsigned cpus = AllowedByAffinity();
  if (const unsigned quota = AllowedByQuota(); quota > 0) cpus = cpus == 0 ? quota : std::min(cpus, quota);
  return std::max(cpus, 1u);
}

unsigned UsableCpus() {
  static const unsigned cpus = ReadUsableCpus();
  return cpus;
}

}  // namespace forms
