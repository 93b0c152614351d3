// Thread priorities as per-thread nice values.
#include "platform/sys/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zb::sys {
namespace {
constexpr int kBelowNormalStep = 2;  // nice steps below the process's normal
constexpr int kTimeCriticalNice = -20;

id_t CurrentThreadId() { return id_t(::syscall(SYS_gettid)); }

// The nice value of a thread (the process's main thread for its id); 0 when it cannot be read.
int NiceOf(id_t thread) {
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, thread);
  return errno != 0 ? 0 : nice;
}
}  // namespace

bool SetCurrentThreadPriority(ThreadPriority priority) {
  // Linux keeps a nice value for each thread; the process's normal is its main thread's.
  int normal = NiceOf(id_t(::getpid()));
  int nice = normal;
  if (priority == ThreadPriority::BelowNormal) nice = normal + kBelowNormalStep;
  if (priority == ThreadPriority::TimeCritical) nice = kTimeCriticalNice;
  nice = std::clamp(nice, -20, 19);
  return ::setpriority(PRIO_PROCESS, CurrentThreadId(), nice) == 0;
}

}  // namespace zb::sys
