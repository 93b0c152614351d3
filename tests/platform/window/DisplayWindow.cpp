// Window tests that need a display: create, resize, present, clipboard; dialog windows and their events.
#include "platform/window/Dialogs.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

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
#include <string>
#include <thread>
#include <vector>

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

namespace {
// A child process of `parent` running the program `comm` (read from /proc), or 0.
pid_t ChildOf(pid_t parent, const std::string& comm) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    size_t open = stat.find('(');
    if (open == std::string::npos || stat.compare(open + 1, close - open - 1, comm) != 0) continue;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      return pid_t(std::atoi(entry.path().filename().c_str()));
  }
  return 0;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}
}  // namespace

// SDL shows a message box through a forked helper program (zenity); when the game is killed, the
// box goes with it. A stand-in helper on the PATH keeps its box open until it is killed.
TEST(DisplayWindow, AMessageBoxEndsWithAKilledGame) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  std::filesystem::path bin = std::filesystem::temp_directory_path() / ("zb_box_" + std::to_string(getpid()));
  std::filesystem::create_directories(bin);
  {
    std::ofstream helper(bin / "zenity");
    helper << "#!/bin/sh\n[ \"$1\" = --version ] && { echo 3.44.0; exit 0; }\nexec sleep 600\n";
  }
  std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // an orphaned box comes back to this test
  pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    Init(false);
    ShowMessageBox(MessageBoxKind::Info, "zb box", "waiting", {"OK"});
    _exit(0);
  }
  // The helper is first asked its version (a child that ends at once); the box is the one that waits.
  pid_t box = 0;
  bool shown = WaitUntil([&] { return (box = ChildOf(game, "sleep")) != 0; });
  kill(game, SIGKILL);
  waitpid(game, nullptr, 0);
  ASSERT_TRUE(shown) << "the box was not shown from a child process";
  bool ended = false;
  WaitUntil([&] { return ended = ended || waitpid(box, nullptr, WNOHANG) == box; });
  if (!ended) {
    kill(box, SIGKILL);
    waitpid(box, nullptr, 0);
  }
  EXPECT_TRUE(ended) << "the message box outlived the killed game";
  std::filesystem::remove_all(bin);
}
