// Tests of the process entry: game data lookup and the exit code without game data.
#include "runner/shell/Runner.h"
#include "runner/shell/StartUp.h"
#include "runner/shell/WindowInput.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "ShellTestUtil.h"

#include <gtest/gtest.h>

TEST(Runner, NoGameDataExitsNonZero) {
  const char* argv1[] = {"prog", "-headless"};
  EXPECT_NE(Shell_Main(2, const_cast<char**>(argv1)), 0);
  const char* argv2[] = {"prog", "-headless", "-game", "/no/such/data.win"};
  EXPECT_NE(Shell_Main(4, const_cast<char**>(argv2)), 0);
  EXPECT_EQ(Shell_Banner(), "Tamsil Runner v1.0(999)[r32908]");
}

TEST(Runner, GameFolderIsBesideTheGameFile) {
  EXPECT_EQ(Shell_GameFolder("prog -game \"/a b/c/data.win\""), "/a b/c");
  std::string exe = zb::sys::ExecutablePath();
  EXPECT_EQ(Shell_GameFolder("prog"), exe.substr(0, exe.rfind('/')));
  EXPECT_EQ(Shell_DefaultGamePath(), "");  // no data.win beside the test program
}

TEST(WindowInput, ModifiersAndQuit) {
  zb::window::Init(true);
  IO_Init(IORecordOptions());
  IO_StartStep();
  using zb::window::Event;
  using zb::window::EventType;
  auto key = [](EventType t, int vk) {
    Event e;
    e.type = t;
    e.vk = vk;
    return e;
  };
  Shell_HandleWindowEvent(key(EventType::KeyDown, 165));
  Shell_HandleWindowEvent(key(EventType::KeyDown, 162));
  Shell_HandleWindowEvent(key(EventType::KeyDown, 161));
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check(18));
  EXPECT_TRUE(IO_Key_Check(165));
  EXPECT_TRUE(IO_Key_Check(17));
  EXPECT_TRUE(IO_Key_Check(162));
  EXPECT_TRUE(IO_Key_Check(16));
  EXPECT_FALSE(IO_Key_Check(161));  // the sides of shift come from polling only

  ProcessMessages();  // drain what earlier passes left queued
  g_RunningFlag = 1;
  zb::window::InjectEvent(key(EventType::KeyDown, 'A'));
  zb::window::InjectEvent(key(EventType::Quit, 0));
  zb::window::InjectEvent(key(EventType::KeyDown, 'B'));
  ProcessMessages();
  EXPECT_EQ(g_RunningFlag, 0);
  EXPECT_EQ(g_QuitReceived, 1);
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check('A'));
  EXPECT_FALSE(IO_Key_Check('B'));  // still queued behind the quit
  ProcessMessages();
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check('B'));

  Event r;
  r.type = EventType::Resized;
  r.width = 800;
  r.height = 600;
  g_DisplayChangeCountdown = 0;
  WindowInput_ResetFirstSize();
  Shell_HandleWindowEvent(r);
  EXPECT_EQ(g_DisplayChangeCountdown, 0);  // the first size message is ignored
  Shell_HandleWindowEvent(r);
  EXPECT_EQ(g_DisplayChangeCountdown, 10);
  EXPECT_EQ(g_PendingClientW, 800);

  // Alt+Enter asks for a full-screen switch (a device reset next frame).
  g_DisplayChangeCountdown = 0;
  zb::window::InjectEvent(key(EventType::KeyDown, 164));
  zb::window::InjectEvent(key(EventType::KeyDown, 13));
  ProcessMessages();
  EXPECT_EQ(g_DisplayChangeCountdown, 1);
  g_DisplayChangeCountdown = 0;
  zb::window::InjectEvent(key(EventType::KeyUp, 164));
  zb::window::InjectEvent(key(EventType::KeyDown, 13));
  ProcessMessages();
  EXPECT_EQ(g_DisplayChangeCountdown, 0);
  IO_End();
  zb::window::Shutdown();
}
