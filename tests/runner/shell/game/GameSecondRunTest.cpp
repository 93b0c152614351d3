// A second game started in the same process begins with the frame state of a new game, whatever the first changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// The application surface's size and the GUI layer's size, as game code reads them.
struct FrameSizes {
  double surfaceW = -1, surfaceH = -1, guiW = -1, guiH = -1;
  bool operator==(const FrameSizes&) const = default;
};

FrameSizes ReadFrameSizes(CInstance* self) {
  double surface = g_ApplicationSurfaceId;
  return {CallReal(self, "surface_get_width", {RValue_Real(surface)}),
          CallReal(self, "surface_get_height", {RValue_Real(surface)}), CallReal(self, "display_get_gui_width", {}),
          CallReal(self, "display_get_gui_height", {})};
}

void PrintTo(const FrameSizes& s, std::ostream* os) {
  *os << "surface " << s.surfaceW << "x" << s.surfaceH << ", gui " << s.guiW << "x" << s.guiH;
}

class GameSecondRunTest : public GameRunTest {};

TEST_F(GameSecondRunTest, ResizedSurfaceAndGuiOfTheFirstGameDoNotCarryOver) {
  FrameSizes first, changed, second;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw") return;
    if (g_Frame == 1) {
      first = ReadFrameSizes(self);
      CallReal(self, "surface_resize", {RValue_Real(g_ApplicationSurfaceId), RValue_Real(100), RValue_Real(60)});
      CallReal(self, "display_set_gui_size", {RValue_Real(50), RValue_Real(40)});
    }
    if (g_Frame == 2) changed = ReadFrameSizes(self);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_EQ(changed, (FrameSizes{100, 60, 50, 40})) << "the first game resized both";
  ASSERT_GT(first.surfaceW, 0);

  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "Draw" && g_Frame == 1) second = ReadFrameSizes(self);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(second, first);
}

TEST_F(GameSecondRunTest, APointerTheFirstGameLeftDownDoesNotTouchTheSecondGamesVirtualKeys) {
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "BeginStep" && g_Frame == 1) IO_OnMouseDown(1, 4, 4);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);

  // The second game's key under that spot is pressed by its own touch, on the step after it.
  double pressed = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Step" && g_Frame == 1)
      CallReal(self, "virtual_key_add", {RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(8), RValue_Real(37)});
    if (e == "BeginStep" && g_Frame == 2) IO_OnMouseDown(1, 4, 4);
    if (e == "Step" && g_Frame == 3) pressed = CallReal(self, "keyboard_check_pressed", {RValue_Real(37)});
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(pressed, 1);
}

}  // namespace

namespace {

// The ids a game hands out first: a layer and an element on it.
struct FirstIds {
  double layer = -1, element = -1;
  bool operator==(const FirstIds&) const = default;
};

}  // namespace

TEST_F(GameSecondRunTest, ASecondVersionTwoGameHandsOutLayerAndElementIdsFromTheStart) {
  GiveFirstRoomTwoLayers(game);
  Write();
  FirstIds ids[2];
  for (FirstIds& run : ids) {
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
      run.layer = CallReal(self, "layer_create", {RValue_Real(0)});
      run.element = CallReal(self, "layer_sprite_create", {RValue_Real(run.layer), RValue_Real(0), RValue_Real(0), RValue_Real(-1)});
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0);
  }
  EXPECT_GT(ids[0].layer, 9) << "above the room data's layer ids";
  EXPECT_GE(ids[0].element, 0);
  EXPECT_EQ(ids[1], ids[0]);
}

namespace {

// The ids a game's first particle type and system, fixtures, joint, layer, element, instance, tile, camera,
// surface and asynchronous request take.
struct MadeIds {
  double type = -1, system = -1, fixtureA = -1, fixtureB = -1, joint = -1, layer = -1, element = -1;
  double instance = -1, tile = -1, camera = -1, surface = -1, request = -1;
  bool operator==(const MadeIds&) const = default;
};

void PrintTo(const MadeIds& m, std::ostream* os) {
  *os << "type " << m.type << " system " << m.system << " fixtures " << m.fixtureA << "," << m.fixtureB << " joint "
      << m.joint << " layer " << m.layer << " element " << m.element << " instance " << m.instance << " tile "
      << m.tile << " camera " << m.camera << " surface " << m.surface << " request " << m.request;
}

// Binds a new box fixture to the instance; the fixture's id.
double BoxFixtureOn(CInstance* self, double instance) {
  double f = CallReal(self, "physics_fixture_create", {});
  CallReal(self, "physics_fixture_set_box_shape", {RValue_Real(f), RValue_Real(4), RValue_Real(4)});
  CallReal(self, "physics_fixture_set_density", {RValue_Real(f), RValue_Real(1)});
  CallReal(self, "physics_fixture_bind", {RValue_Real(f), RValue_Real(instance)});
  return f;
}

RValue Str(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

}  // namespace

static void PrintTo(const IdCounters& c, std::ostream* os) {
  *os << "instance " << c.lastInstance << " tile " << c.lastTile << " element " << c.nextLayerElement << " layers "
      << c.highestDataLayer << "/" << c.lastRuntimeLayer << " camera " << c.nextCamera << " surface " << c.nextSurface
      << " fixture " << c.lastFixture << " joint " << c.lastJoint << " request " << c.nextRequest << " voice "
      << c.nextVoice << " touch " << c.nextTouchTracker << " gesture " << c.nextGesture;
}

// The first game leaves its particle systems, fixtures, joints, layers, instances, tiles, cameras, surfaces and
// a request in place: the second gets the ids of a fresh process all the same, and between the two every id
// counter is at its start value.
TEST_F(GameSecondRunTest, ASecondGameHandsOutTheIdsOfAFreshProcess) {
  GiveFirstRoomTwoLayers(game);
  game.rooms[0].physics = true;
  zbb::Background tiles;
  tiles.name = "bg_tiles";
  game.backgrounds.push_back(tiles);
  Write();
  MadeIds runs[2];
  for (MadeIds& run : runs) {
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
      run.type = CallReal(self, "part_type_create", {});
      run.system = CallReal(self, "part_system_create", {});
      run.fixtureA = BoxFixtureOn(self, 100001);
      run.fixtureB = BoxFixtureOn(self, 100002);
      run.joint = CallReal(self, "physics_joint_distance_create",
                       {RValue_Real(100001), RValue_Real(100002), RValue_Real(0), RValue_Real(0), RValue_Real(10),
                        RValue_Real(10), RValue_Real(0)});
      run.layer = CallReal(self, "layer_create", {RValue_Real(0)});
      run.element = CallReal(self, "layer_sprite_create", {RValue_Real(run.layer), RValue_Real(0), RValue_Real(0), RValue_Real(-1)});
      run.instance =
          CallReal(self, "instance_create_depth", {RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(1)});
      run.tile = CallReal(self, "tile_add", {RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(8),
                                         RValue_Real(0), RValue_Real(0), RValue_Real(100)});
      run.camera = CallReal(self, "camera_create", {});
      run.surface = CallReal(self, "surface_create", {RValue_Real(8), RValue_Real(8)});
      double buffer = CallReal(self, "buffer_create", {RValue_Real(16), RValue_Real(1), RValue_Real(1)});
      run.request =
          CallReal(self, "buffer_load_async", {RValue_Real(buffer), Str("absent.bin"), RValue_Real(0), RValue_Real(-1)});
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0);
    EXPECT_EQ(g_IdCounters, IdCounters{}) << "once the game has ended";
    EXPECT_FALSE(g_Header.version2) << "once the game has ended";
  }
  MadeIds fresh = runs[0];
  fresh.type = 0, fresh.system = 0, fresh.fixtureA = 1, fresh.fixtureB = 2, fresh.joint = 1;
  fresh.instance = game.header.lastInstanceId + 1, fresh.tile = game.header.lastTileId + 1;
  // The loader made the default camera, id 0, and a camera for each view of each stored room; the running room
  // has a camera for each of its views.
  fresh.camera = 1 + 8 * double(game.rooms.size()) + 8, fresh.surface = 0, fresh.request = 0;
  EXPECT_EQ(runs[0], fresh);
  EXPECT_EQ(runs[1], runs[0]);
}

// A version-2 game turns the fast collision path on; a plain game after it in the same process pairs its
// colliding objects again, as in a fresh process.
TEST_F(GameSecondRunTest, APlainGameAfterAVersionTwoGamePairsItsCollidingObjects) {
  std::vector<size_t> pairs;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "BeginStep" && g_Frame == 1) pairs.push_back(Object_CollisionPairs().size());
  };
  GiveFirstRoomTwoLayers(game);
  game.objects[0].events.push_back({4, 1, game.CodeIndex("zbl_Object_obj_logger_4_1")});
  Write();
  ASSERT_EQ(Run({"-testframes", "2"}), 0);

  game = LogGame();
  game.objects[0].events.push_back({4, 1, game.CodeIndex("zbl_Object_obj_logger_4_1")});
  Write();
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(pairs, (std::vector<size_t>{0, 1})) << "the version-2 game takes the fast path, the plain one pairs";
}
