// Process spawning through posix_spawn and URL opening through xdg-open.
#include "platform/sys/Process.h"

#include "platform/sys/Clock.h"

#include <cerrno>
#include <cctype>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs directly from an argument list and hands checked URLs and files to the desktop's
// opener. A waited-for child is polled until it ends; the others go on a list that the next
// SpawnProcess call clears of finished ones, so they do not stay zombies. The opener is started
// without waiting.
extern char** environ;

namespace zb::sys {

namespace {
std::mutex g_reapMutex;
std::vector<pid_t> g_unreaped;  // programs started without waiting; reaped later

// The caller must hold g_reapMutex.
void ReapFinished() {
  for (size_t i = 0; i < g_unreaped.size();) {
    int st;
    pid_t r = waitpid(g_unreaped[i], &st, WNOHANG);
    // ECHILD means the child was already collected elsewhere, so its entry goes too. After an
    // erase the index stays, as the next entry has moved into its place.
    if (r == g_unreaped[i] || (r < 0 && errno == ECHILD)) {
      g_unreaped.erase(g_unreaped.begin() + long(i));
    } else {
      ++i;
    }
  }
}
}  // namespace

SpawnResult SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, bool wait,
                         const std::function<void()>& whileWaiting) {
  SpawnResult res;
  {
    std::lock_guard<std::mutex> lock(g_reapMutex);
    ReapFinished();
  }
  if (program.empty()) return res;
  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers borrow the strings in `all`, which must stay unchanged until the spawn call is
  // over.
  for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Changes the folder in the child; this process keeps its own.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return res;
  res.started = true;
  if (!wait) {
    std::lock_guard<std::mutex> lock(g_reapMutex);
    g_unreaped.push_back(pid);
    return res;
  }
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      // A program ended by a signal leaves exitCode at -1.
      if (WIFEXITED(st)) res.exitCode = WEXITSTATUS(st);
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (whileWaiting) whileWaiting();
    SleepUs(50000);
  }
  return res;
}

bool IsOpenableUrl(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += char(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme == "mailto") return colon + 1 < url.size();
  if (scheme != "http" && scheme != "https") return false;
  return url.compare(colon, 3, "://") == 0 && colon + 3 < url.size();
}

UrlOpener g_UrlOpener = nullptr;

namespace {
bool StartOpener(const std::string& argument) {
  if (g_UrlOpener) return g_UrlOpener(argument);
  return SpawnProcess("xdg-open", {argument}, std::string(), false).started;
}
}  // namespace

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  return StartOpener(url);
}

bool OpenLocalFile(const std::string& absolutePath) {
  struct stat st;
  // The leading '/' also keeps the argument from being read as an option. A folder passes this
  // test as well.
  if (absolutePath.empty() || absolutePath[0] != '/' || ::stat(absolutePath.c_str(), &st) != 0) return false;
  return StartOpener(absolutePath);
}

bool SetProcessNice(int nice) { return setpriority(PRIO_PROCESS, 0, nice) == 0; }

}  // namespace zb::sys
