// Tests of the event pump: SDL events to window events (dummy video) and headless mode.
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zb::window;

namespace {
// Feeds the pump from two sides and checks what PollEvents hands out: events injected with no SDL
// video, and raw SDL events pushed under the dummy driver. The helper fills one key event so that
// its state agrees with its type and queues it for the next PollEvents. Both tests run between
// Init and Shutdown, since the window layer is global.
void PushKey(Uint32 type, SDL_Scancode sc, SDL_Keycode key, bool repeat = false) {
  SDL_Event ev{};
  ev.type = type;
  ev.key.keysym.scancode = sc;
  ev.key.keysym.sym = key;
  ev.key.repeat = repeat ? 1 : 0;
  ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&ev);
}
}  // namespace

TEST(EventPump, HeadlessHasNoWindowAndOnlyInjectedEvents) {
  ASSERT_TRUE(Init(true));
  EXPECT_TRUE(IsHeadless());
  EXPECT_FALSE(IsVideoUp());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_FALSE(CreateMainWindow(320, 240, "x", {}));
  EXPECT_EQ(ShowMessageBox(MessageBoxKind::Error, "t", "m", {"OK"}), -1);
  EXPECT_EQ(GetClipboardText(), "");
  Event e;
  e.type = EventType::KeyDown;
  e.vk = 160;
  InjectEvent(e);
  std::vector<Event> out;
  EXPECT_EQ(PollEvents(out), 1);
  // Left Shift (160) must also hold the general Shift key (16), but not right Shift (161).
  EXPECT_TRUE(IsKeyHeld(160));
  EXPECT_TRUE(IsKeyHeld(16));
  EXPECT_FALSE(IsKeyHeld(161));
  e.type = EventType::KeyUp;
  InjectEvent(e);
  PollEvents(out);
  EXPECT_FALSE(IsKeyHeld(160));
  EXPECT_FALSE(IsKeyHeld(16));
  Shutdown();
}

TEST(EventPump, TranslatesKeysTextMouseAndWheel) {
  // SDL reads the driver name when video starts, so this must come before Init.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_TRUE(Init(false));
  ASSERT_TRUE(IsVideoUp());
  std::vector<Event> out;
  // Start-up may have queued events of its own; draining them keeps the indexes below exact.
  PollEvents(out);
  out.clear();

  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, true);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
  PushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "h\xC3\xA9\xF0\x9F\x98\x80", sizeof t.text.text);  // h, e-acute, an emoji
  SDL_PushEvent(&t);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = 12;
  b.button.y = 34;
  SDL_PushEvent(&b);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -1;
  SDL_PushEvent(&w);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);

  PollEvents(out);
  // Eight SDL events make twelve: backspace adds a character, and the text gives four UTF-16
  // units.
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0].type, EventType::KeyDown);
  EXPECT_EQ(out[0].vk, 65);
  EXPECT_FALSE(out[0].repeat);
  EXPECT_TRUE(out[1].repeat);
  EXPECT_EQ(out[2].vk, 8);
  EXPECT_EQ(out[3].type, EventType::Char);  // backspace brings its character
  EXPECT_EQ(out[3].unit, 8);
  EXPECT_EQ(out[4].type, EventType::KeyUp);
  EXPECT_EQ(out[5].unit, 'h');
  EXPECT_EQ(out[6].unit, 0xE9);
  // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten, 0x200, give
  // 0xDE00.
  EXPECT_EQ(out[7].unit, 0xD83D);  // surrogate pair
  EXPECT_EQ(out[8].unit, 0xDE00);
  EXPECT_EQ(out[9].type, EventType::MouseDown);
  // SDL numbers the right button 3; window events use 2.
  EXPECT_EQ(out[9].button, 2);
  EXPECT_EQ(out[9].x, 12);
  EXPECT_EQ(out[9].y, 34);
  EXPECT_EQ(out[10].type, EventType::WheelDown);
  EXPECT_EQ(out[11].type, EventType::Quit);
  Shutdown();
}
