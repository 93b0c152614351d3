// Machine queries on Linux: CPUID, /proc/cpuinfo, /proc/meminfo, sysinfo and the interface list.
#include "platform/sys/SystemInfo.h"

#include <malloc.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

namespace zb::sys {

// Answers questions about the machine by asking the processor, the kernel or the C library afresh
// on each call. Nothing is cached or shared between the functions, so they may be called in any
// order. Where a source can fail, the result falls back to a plain value such as an empty text, 1,
// 0, -1 or false.
std::string CpuBrand() {
  std::string brand;
#if defined(__x86_64__) || defined(__i386__)
  unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
  // Three leaves give 16 bytes of text each; one above the highest reported leaf is not asked for.
  for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u && leaf <= highest; ++leaf) {
    unsigned regs[4] = {0, 0, 0, 0};
    __get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    char part[17] = {};
    std::memcpy(part, regs, 16);
    brand += part;
  }
#endif
  return brand;
}

void ProcessorCounts(int& cores, int& logical) {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  logical = online > 0 ? int(online) : 1;
  // Cores: distinct (physical id, core id) pairs; without them, one core per logical processor.
  std::ifstream info("/proc/cpuinfo");
  std::set<std::pair<int, int>> pairs;
  std::string line;
  // Each processor's block names its physical id before its core id, so the last one seen is kept.
  // Two threads of one core insert the same pair, which the set counts once.
  int physical = 0;
  while (std::getline(info, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    int value = std::atoi(line.c_str() + colon + 1);
    if (line.rfind("physical id", 0) == 0) physical = value;
    else if (line.rfind("core id", 0) == 0) pairs.insert({physical, value});
  }
  cores = pairs.empty() ? logical : int(pairs.size());
}

uint64_t PhysicalMemory() {
  struct sysinfo s {};
  if (sysinfo(&s) != 0) return 0;
  return uint64_t(s.totalram) * s.mem_unit;
}

int MemoryLoad() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  uint64_t value = 0, total = 0, available = 0;
  std::string unit;
  while (info >> key >> value) {
    // Takes the unit off the line, so the next read starts at a key.
    std::getline(info, unit);
    if (key == "MemTotal:") total = value;
    else if (key == "MemAvailable:") available = value;
  }
  if (total == 0 || available > total) return 0;
  // 16000 total with 4000 available gives 75.
  return int((total - available) * 100 / total);
}

int32_t KernelVersion() {
  utsname u{};
  int major = 0, minor = 0;
  if (uname(&u) != 0 || std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return -1;
  // Release 6.1 gives 393217.
  return major * 65536 + minor;
}

bool NetworkConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    bool running = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    int family = a->ifa_addr->sa_family;
    up = running && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return up;
}

uint64_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  // Blocks malloc got by mmap are counted apart from those in its arenas, so both are added.
  return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
}

}  // namespace zb::sys
