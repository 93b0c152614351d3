// The game's timing source and the version-2 switches in the assembled program: the header's game speed,
// the frame pacing, room_speed, game_set_speed, animation, the default camera and the mouse through a camera.
#include <gtest/gtest.h>

#include <map>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/Timer.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/IO_Main.h"
#include "runner/sound/AudioHost.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double ReadReal(CInstance* self, const char* name) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out)) << name;
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

void WriteReal(CInstance* self, const char* name, double d) {
  RValue v = RValue_Real(d);
  EXPECT_TRUE(Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &v)) << name;
}

// What one Begin Step of the logger saw: the clock, the frame's target, room_speed, game_get_speed and the
// rate the audio's fades count in.
struct Frame {
  int64_t clock = -1;
  double target = -1, roomSpeed = -1, fps = -1, micros = -1, audioFps = -1;
};

class GameTimingTest : public GameRunTest {
 protected:
  // Runs the game for `frames` frames, recording every Begin Step; `act` runs after the recording.
  std::map<int, Frame> Record(int frames, std::function<void(int frame, CInstance* self)> act = nullptr) {
    std::map<int, Frame> seen;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      Frame& f = seen[g_Frame];
      f.clock = TimeNowMicros();
      f.target = g_FrameTiming.target;
      f.roomSpeed = ReadReal(self, "room_speed");
      f.fps = CallBuiltinReal(self, "game_get_speed", {0});
      f.micros = CallBuiltinReal(self, "game_get_speed", {1});
      f.audioFps = Audio_Host().framesPerSecond();
      if (act) act(g_Frame, self);
    };
    EXPECT_EQ(Run({"-testframes", std::to_string(frames)}), 0);
    return seen;
  }
};

// Version-2 data runs on the header's game speed, not the room's: the frames are paced by it, room_speed
// and game_get_speed read it, and room_speed and game_set_speed change it; a speed of 0 is real time.
TEST_F(GameTimingTest, VersionTwoDataRunsOnTheGameSpeedOfItsHeader) {
  game.header.major = 2;
  game.header.gameSpeed = 40;
  Write();
  std::map<int, Frame> seen = Record(9, [](int frame, CInstance* self) {
    if (frame == 3) WriteReal(self, "room_speed", 50);
    if (frame == 5) CallBuiltinReal(self, "game_set_speed", {0, 0});
  });
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[2].target, 40) << "the room's speed of 30 is not the target";
  EXPECT_EQ(seen[2].roomSpeed, 40);
  EXPECT_EQ(seen[2].fps, 40);
  EXPECT_EQ(seen[2].micros, 25000);
  EXPECT_EQ(seen[2].audioFps, 40);
  EXPECT_EQ(seen[3].clock - seen[2].clock, 25000);
  EXPECT_EQ(seen[4].target, 50);
  EXPECT_EQ(seen[4].fps, 50);
  EXPECT_EQ(seen[5].clock - seen[4].clock, 20000);
  EXPECT_EQ(seen[6].fps, 0) << "real time";
  EXPECT_EQ(seen[7].clock - seen[6].clock, 0) << "real time does not wait";
  EXPECT_EQ(seen[7].roomSpeed, 30) << "no frame time measured on the virtual clock";
}

// Version-1 data follows the room's speed whatever the game speed; game_set_speed is kept all the same.
TEST_F(GameTimingTest, VersionOneDataFollowsTheRoomSpeed) {
  game.header.gameSpeed = 40;  // not written in version-1 data
  Write();
  std::map<int, Frame> seen = Record(4, [](int frame, CInstance* self) {
    if (frame == 2) CallBuiltinReal(self, "game_set_speed", {60, 0});
  });
  EXPECT_EQ(seen[1].fps, 0) << "no game speed until one is set";
  EXPECT_EQ(seen[3].fps, 60);
  EXPECT_EQ(seen[3].target, 30);
  EXPECT_EQ(seen[3].roomSpeed, 30);
  EXPECT_EQ(seen[3].audioFps, 30);
  EXPECT_EQ(seen[4].clock - seen[3].clock, 33333);
  EXPECT_EQ(g_TimingSource.fixedRate, 0) << "the next game starts on real time";
}

// image_index advances by the sprite's playback speed in the version-2 runtime: frames per second divided by
// the game speed, or frames per game frame; by image_speed alone in the version-1 runtime.
TEST_F(GameTimingTest, AnimationFollowsTheSpritesPlaybackSpeedInVersionTwo) {
  zbb::Object box = BoxObject(game);
  zbb::Sprite& sprite = game.sprites.back();
  sprite.frames.resize(8, sprite.frames[0]);
  game.objects.push_back(box);
  zbb::RoomInstance in;
  in.object = 2;
  in.id = 100004;
  game.rooms[0].instances.push_back(in);
  game.header.gameSpeed = 60;
  struct Case {
    const char* name;
    uint32_t major;
    double playbackSpeed, playbackType;  // type 0 frames per second, 1 frames per game frame
    double perStep;
  } cases[] = {
      {"version 1", 1, 15, 0, 1},
      {"frames per second", 2, 15, 0, 0.25},
      {"frames per game frame", 2, 2, 1, 2},
  };
  for (const Case& c : cases) {
    game.header.major = c.major;
    Write();
    std::map<int, double> index;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 1 && c.major == 2)  // a version-2 built-in
        CallBuiltinReal(self, "sprite_set_speed", {double(game.sprites.size() - 1), c.playbackSpeed, c.playbackType});
      if (CInstance* i = CInstance_FindByIdFast(100004)) index[g_Frame] = i->imageIndex;
    };
    ASSERT_EQ(Run({"-testframes", "3"}), 0);
    EXPECT_FLOAT_EQ(index[3] - index[2], float(c.perStep)) << c.name;
  }
}

// Version-2 data starts with the default camera, id 0, in a table the loader cleared; version-1 data has none.
TEST_F(GameTimingTest, VersionTwoDataStartsWithTheDefaultCamera) {
  for (uint32_t major : {2u, 1u}) {
    game.header.major = major;
    Write();
    for (int i = 0; i < 3; ++i) g_CameraManager.CreateCamera();  // left by an earlier game
    std::map<std::string, double> seen;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
      seen["default"] = CallBuiltinReal(self, "camera_get_default", {});
      seen["cameras"] = g_CameraManager.Count();
      seen["new"] = CallBuiltinReal(self, "camera_create", {});
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0);
    SCOPED_TRACE("major " + std::to_string(major));
    if (major == 2) {
      // The default camera, one for each view of each stored room and one for each view of the running room.
      const double made = 1 + 8 * double(game.rooms.size()) + 8;
      EXPECT_EQ(seen["default"], 0);
      EXPECT_EQ(seen["cameras"], made) << "cleared before the default camera was made";
      EXPECT_EQ(seen["new"], made);
    } else {
      EXPECT_EQ(seen["default"], -1);
    }
  }
}

// In the version-2 runtime the mouse reaches the room through the camera of the view under it; a view
// without a camera gives the position in its port.
TEST_F(GameTimingTest, TheMouseGoesThroughTheViewsCameraInVersionTwo) {
  const int32_t w = game.header.width, h = game.header.height;
  zbb::Room& room = game.rooms[0];
  room.w = 2 * w;
  room.h = h;
  room.flags |= 1;  // views enabled
  zbb::RoomView& v = room.views[0];
  v.visible = true;
  v.w = v.pw = w;
  v.h = v.ph = h;
  game.header.major = 2;
  Write();
  for (bool camera : {true, false}) {
    double mx = 0, my = 0;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "BeginStep" && g_Frame == 1) {
        double id = camera ? CallBuiltinReal(self, "camera_create_view", {double(w), 0, double(w), double(h)}) : -1;
        CallBuiltinReal(self, "view_set_camera", {0, id});
        IO_OnMouseMove(96, 54);
      }
      if (e == "Step" && g_Frame == 3) {
        mx = ReadReal(self, "mouse_x");
        my = ReadReal(self, "mouse_y");
      }
    };
    ASSERT_EQ(Run({"-testframes", "4"}), 0);
    EXPECT_EQ(mx, camera ? w + 96 : 96) << camera;
    EXPECT_EQ(my, 54) << camera;
  }
}

}  // namespace
