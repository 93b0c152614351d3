// Window tests that need a display: create, resize, present, clipboard; dialog windows and their
// events; message boxes of a killed game.
#include "platform/window/Dialogs.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Last: their macros would reach the headers after them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace zb::window;

TEST(DisplayWindow, CreatePresentResizeClipboard) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  ASSERT_TRUE(Init(false));
  ASSERT_TRUE(CreateMainWindow(160, 120, "test", WindowOptions{}));
  ShowWindow();
  int w = 0, h = 0;
  ASSERT_TRUE(GetClientSize(w, h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  std::vector<uint32_t> px(80 * 60, 0xFFFF0000u);
  EXPECT_TRUE(Present(px.data(), 80 * 4, 80, 60));
  EXPECT_FALSE(Present(nullptr, 0, 80, 60));
  SetClientSize(200, 100);
  std::vector<Event> ev;
  PollEvents(ev);
  ASSERT_TRUE(GetClientSize(w, h));
  EXPECT_EQ(w, 200);
  EXPECT_FALSE(EnumerateAdapters().empty());
  EXPECT_GT(GetScreenWidth(), 0);
  if (SetClipboardText("zb clip")) {
    EXPECT_EQ(GetClipboardText(), "zb clip");
  }
  Shutdown();
}

namespace {
std::vector<int> g_DialogPressed;
void NotePressed(DialogHandle, int id) { g_DialogPressed.push_back(id); }

void PostToWindow(uint32_t windowId, SDL_Event ev) {
  switch (ev.type) {
    case SDL_KEYDOWN: ev.key.windowID = windowId; break;
    case SDL_TEXTINPUT: ev.text.windowID = windowId; break;
    case SDL_WINDOWEVENT: ev.window.windowID = windowId; break;
    default: break;
  }
  SDL_PushEvent(&ev);
}
}  // namespace

// A dialog's window takes its own keys, text and close box; the main window's events still reach the game.
TEST(DisplayWindow, DialogWindowsTakeTheirOwnEvents) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  ASSERT_TRUE(Init(false));
  ASSERT_TRUE(CreateMainWindow(160, 120, "main", WindowOptions{}));
  DialogHandle h = Dialogs_Open(Dialog(Dialog_Template(DialogForm::InputQuery)), NotePressed);
  uint32_t dialogWindow = Dialogs_WindowId(h);
  ASSERT_NE(dialogWindow, 0u);
  std::vector<Event> drain;
  PollEvents(drain);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "hi");
  PostToWindow(dialogWindow, text);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
  enter.key.keysym.sym = SDLK_RETURN;
  PostToWindow(dialogWindow, enter);
  PostToWindow(dialogWindow, close);
  SDL_Event a = enter;
  a.key.keysym.scancode = SDL_SCANCODE_A;
  a.key.keysym.sym = SDLK_a;
  PostToWindow(dialogWindow + 1000, a);  // not a dialog window: the game's
  g_DialogPressed.clear();
  std::vector<Event> events;
  PollEvents(events);
  EXPECT_EQ(Dialogs_Get(h)->Text(1061), "hi");
  EXPECT_EQ(g_DialogPressed, std::vector<int>{1}) << "Enter pressed OK; the close box came after";
  bool quit = false, keyA = false, keyEnter = false;
  for (const Event& e : events) {
    quit |= e.type == EventType::Quit;
    keyA |= e.type == EventType::KeyDown && e.vk == 65;
    keyEnter |= e.type == EventType::KeyDown && e.vk == 13;
  }
  EXPECT_FALSE(quit) << "closing a dialog does not end the game";
  EXPECT_FALSE(keyEnter);
  EXPECT_TRUE(keyA);
  Dialogs_Close(h);
  Shutdown();
}

// A killed game leaves no message box behind. SDL shows a box in one of two ways: it draws its own
// on the X display from a forked copy of the game, or, when it cannot, it runs a helper program
// (zenity). Each way is tested by itself: SDL draws its own box only where the X server has a font
// it asks for, which a test's X server may lack.
namespace {
const char* const kBoxTitle = "zb box";

// The file's text; empty when reading fails (a process under /proc can end while it is read).
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
  }
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

// This program's name as the system shows it (a forked copy shows the same).
std::string OwnComm() {
  std::string comm = ReadFile("/proc/self/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// A child process of `parent` running the program `comm` (read from /proc), or 0.
pid_t ChildOf(pid_t parent, const std::string& comm) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(entry.path() / "stat");
    size_t from = stat.find('('), to = stat.rfind(')');
    if (from == std::string::npos || to == std::string::npos || to < from) continue;
    if (stat.compare(from + 1, to - from - 1, comm) != 0) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + to + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      return pid_t(std::stoi(pid));
  }
  return 0;
}

// Polls until `done` holds; generous, as a loaded machine may take seconds to start a process.
bool WaitUntil(const std::function<bool()>& done, int seconds = 30) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A scratch folder with a stand-in helper program; removed at the end.
struct Scratch {
  std::filesystem::path dir;
  explicit Scratch(const std::string& helper) {
    static int s_Count = 0;
    dir = std::filesystem::temp_directory_path() /
          ("zb_box_" + std::to_string(getpid()) + "_" + std::to_string(++s_Count));
    std::filesystem::create_directories(dir / "bin");
    WriteFile(dir / "bin" / "zenity", "#!/bin/sh\necho \"$*\" >> '" + (dir / "helper.log").string() + "'\n" + helper);
    std::filesystem::permissions(dir / "bin" / "zenity", std::filesystem::perms::owner_all);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool HelperRan() const { return std::filesystem::exists(dir / "helper.log"); }
};

// A game process that asks for a message box, with the stand-in helper first on its PATH and
// `env` set (an empty value unsets). The test process takes in the orphans of the killed game.
pid_t StartGame(const Scratch& scratch, const std::vector<std::pair<std::string, std::string>>& env) {
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return -1;
  pid_t game = fork();
  if (game != 0) return game;
  setenv("PATH", ((scratch.dir / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
  for (const auto& [name, value] : env) value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
  Init(false);
  ShowMessageBox(MessageBoxKind::Info, kBoxTitle, "waiting", {"OK"});
  _exit(0);
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Whether a process of the killed game ends by itself; killed here when it does not.
bool EndsWithTheGame(pid_t box) {
  bool ended = WaitUntil([&] { return waitpid(box, nullptr, WNOHANG) == box; }, 10);
  if (!ended) Kill(box);
  return ended;
}

bool OnPath(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (access((path.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An X server of the test's own, its fonts the built-in ones and those of `fontDir`.
class PrivateDisplay {
 public:
  PrivateDisplay(const std::filesystem::path& fontDir, const std::filesystem::path& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
      }
      std::string fd = std::to_string(fds[1]), fonts = "built-ins," + fontDir.string();
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-fp", fonts.c_str(),
             "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A window may go between listing it and reading its name.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Whether a window titled `title` is shown on the display.
bool ShownOn(Display* display, const char* title) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; ++i) {
    XTextProperty name{};  // SDL names its box in UTF-8, which XFetchName does not read
    XWindowAttributes attributes{};
    if (XGetWMName(display, children[i], &name) && name.value) {
      shown = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title &&
              XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
      XFree(name.value);
    }
  }
  if (children) XFree(children);
  return shown;
}
}  // namespace

// With no X display, SDL shows the box through the helper program, which it forks; the stand-in
// helper keeps its box open until it is killed.
TEST(DisplayWindow, AHelperProgramsBoxEndsWithAKilledGame) {
  Scratch scratch("[ \"$1\" = --version ] && { echo 3.44.0; exit 0; }\nexec sleep 600\n");
  pid_t game = StartGame(scratch, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "dummy"}});
  ASSERT_GT(game, 0);
  pid_t box = 0;
  bool shown = WaitUntil([&] { return (box = ChildOf(game, "sleep")) != 0; });
  Kill(game);
  ASSERT_TRUE(shown) << "the game did not run the helper program for its box";
  EXPECT_TRUE(EndsWithTheGame(box)) << "the helper's box outlived the killed game";
}

// Given a font, SDL draws its own box on the X display, from a forked copy of the game. The test's
// X server has only the built-in font, named by an alias as one SDL asks for; the stand-in helper
// fails, so no box can come from it.
TEST(DisplayWindow, AnX11BoxLeavesTheScreenWithAKilledGame) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/deps.sh installs xvfb)";
  Scratch scratch("exit 129\n");
  std::filesystem::create_directories(scratch.dir / "fonts");
  WriteFile(scratch.dir / "fonts" / "fonts.dir", "0\n");
  WriteFile(scratch.dir / "fonts" / "fonts.alias", "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1 fixed\n");
  PrivateDisplay server(scratch.dir / "fonts", scratch.dir / "xvfb.log");
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start:\n" << ReadFile(scratch.dir / "xvfb.log");
  Display* display = XOpenDisplay(server.name().c_str());
  ASSERT_NE(display, nullptr) << "cannot open " << server.name();
  XErrorHandler previous = XSetErrorHandler(IgnoreXErrors);

  pid_t game = StartGame(scratch, {{"DISPLAY", server.name()}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_GT(game, 0);
  bool shown = WaitUntil([&] { return ShownOn(display, kBoxTitle); });
  pid_t box = shown ? ChildOf(game, OwnComm()) : 0;
  Kill(game);
  EXPECT_TRUE(shown) << (scratch.HelperRan() ? "SDL did not draw its own box but ran the helper program"
                                             : "no box on the screen");
  if (shown) {
    EXPECT_TRUE(WaitUntil([&] { return !ShownOn(display, kBoxTitle); }, 10))
        << "the box stayed on the screen after the game was killed";
  }
  if (box) {
    EXPECT_TRUE(EndsWithTheGame(box)) << "the box's process outlived the killed game";
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}
