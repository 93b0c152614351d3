// backtrace/dladdr stack names and the fatal-signal handler of headless runs.
#include "platform/sys/StackTrace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

namespace zb::sys {

// Names the frames of the current call stack and, apart from that, installs a handler that reports
// a fatal signal and ends the process. Frames that dladdr can name come out as a demangled symbol
// plus offset, the rest as bare addresses. The handler runs the optional extra hook first, then
// passes its line to the report hook or writes it to standard output.
std::vector<std::string> CaptureStackNames(int skip, int maxFrames) {
  std::vector<void*> frames(size_t(maxFrames + skip));
  int n = backtrace(frames.data(), int(frames.size()));
  std::vector<std::string> out;
  for (int i = skip; i < n; ++i) {
    Dl_info info{};
    char buf[512];
    if (dladdr(frames[size_t(i)], &info) && info.dli_sname) {
      int status = 0;
      char* dem = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      const char* name = (status == 0 && dem) ? dem : info.dli_sname;
      std::snprintf(buf, sizeof buf, "%s+0x%lx", name,
                    static_cast<unsigned long>(static_cast<char*>(frames[size_t(i)]) -
                                               static_cast<char*>(info.dli_saddr)));
      std::free(dem);
    } else {
      std::snprintf(buf, sizeof buf, "%p", frames[size_t(i)]);
    }
    out.emplace_back(buf);
  }
  return out;
}

namespace {
CrashExtraFn g_extra = nullptr;
CrashReportFn g_report = nullptr;

void WriteOut(const char* s) {
  // Goes straight to descriptor 1, past the stdio buffers, whose state is unknown after a fault.
  ssize_t r = write(1, s, std::strlen(s));
  (void)r;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  WriteOut("\nException detected during headless!\nZBL stack frame is!\n");
  if (g_extra) g_extra();
  char buf[128];
  std::snprintf(buf, sizeof buf, "Exception happened code=%08x address=%p", unsigned(sig),
                info ? info->si_addr : nullptr);
  if (g_report) {
    g_report(buf);
  } else {
    WriteOut(buf);
    WriteOut("\n");
  }
  // Leaves without running exit handlers or static destructors, which could fault again.
  _exit(1);
}
}  // namespace

void InstallCrashHandlers(bool on, CrashExtraFn extra, CrashReportFn report) {
  // The hooks are stored before the handlers are installed, so a signal arriving right afterwards
  // finds them.
  g_extra = extra;
  g_report = report;
  const int sigs[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int s : sigs) {
    struct sigaction sa{};
    if (on) {
      sa.sa_sigaction = OnFatalSignal;
      // SA_RESETHAND puts the default action back on entry, so a second signal of the same kind
      // ends the process instead of entering the handler again.
      sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    } else {
      sa.sa_handler = SIG_DFL;
    }
    sigemptyset(&sa.sa_mask);
    sigaction(s, &sa, nullptr);
  }
}

}  // namespace zb::sys
