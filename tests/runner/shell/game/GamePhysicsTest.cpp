// The physics world through the running game: a room stored with physics gets its world, game code binds fixtures
// through the built-in table, bodies fall under the room's gravity and collision events come from the contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/physics/Physics_World.h"
#include "runner/assets/Room_Data.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double CallByName(CInstance* self, const char* name, std::vector<double> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  std::vector<RValue*> pointers;
  for (RValue& v : values) pointers.push_back(&v);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(values.size()), index, pointers.data());
  return result.Kind() == VALUE_REAL ? result.real : -12345;
}

double ReadVar(CInstance* self, const char* name) {
  RValue out = RValue_Undefined();
  Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out);
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

class GamePhysicsTest : public GameRunTest {};

TEST_F(GamePhysicsTest, GameCodeBindsFixturesAndGetsCollisionEventsFromTheWorld) {
  game.rooms[0].physics = true;
  game.rooms[0].gravityY = 10.5f;  // truncated to 10
  game.rooms[0].pixelsToMetres = 0.1f;
  zbb::Object box = BoxObject(game);
  box.events.push_back({0, 0, game.CodeIndex("zbl_Object_obj_box_0_0")});
  box.events.push_back({4, 3, game.CodeIndex("zbl_Object_obj_box_4_3")});
  game.objects.push_back(box);
  zbb::Object ground = box;
  ground.name = "obj_ground";
  ground.events = {{0, 0, game.CodeIndex("zbl_Object_obj_ground_0_0")}};
  game.objects.push_back(ground);
  zbb::RoomInstance in;
  in.object = 2;
  in.id = 100004;
  in.x = 100;
  game.rooms[0].instances.push_back(in);
  in.object = 3;
  in.id = 100005;
  in.y = 100;
  game.rooms[0].instances.push_back(in);
  Write();

  std::vector<float> fall;
  std::map<int, int> collisions;  // subtype -> events
  double points = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Create" && (self->objectIndex == 2 || self->objectIndex == 3)) {
      double f = CallByName(self, "physics_fixture_create", {});
      CallByName(self, "physics_fixture_set_box_shape", {f, self->objectIndex == 2 ? 4.0 : 50.0, 4});
      CallByName(self, "physics_fixture_set_density", {f, self->objectIndex == 2 ? 1.0 : 0.0});
      EXPECT_EQ(CallByName(self, "physics_fixture_bind", {f, double(self->id)}), 0);
    }
    if (g_CurrentEvent.type == 4 && self->objectIndex == 2) {
      ++collisions[g_CurrentEvent.subtype];
      points = ReadVar(self, "phy_collision_points");
    }
    if (e == "BeginStep" && self->id == 100001 && g_Frame <= 8) {
      CInstance* b = CInstance_FindByIdFast(100004);
      if (b) fall.push_back(b->y);
    }
  };
  ASSERT_EQ(Run({"-testframes", "90"}), 0);
  // Falling at 10 m/s/s in a 30-step room: the step grows by 10 / 30 / 30 / 0.1 pixels each game step.
  ASSERT_GE(fall.size(), 6u);
  for (size_t i = 2; i < fall.size(); ++i)
    EXPECT_NEAR((fall[i] - fall[i - 1]) - (fall[i - 1] - fall[i - 2]), 10.0 / 30 / 30 / 0.1, 1e-3) << i;
  EXPECT_GT(collisions[3], 0);
  EXPECT_EQ(collisions.size(), 1u);
  EXPECT_EQ(points, 2);
}

}  // namespace

namespace {

// The world is made when the room data is read: in version 2 its rate is the game speed of that moment, and a
// later game_set_speed does not change the world the room is entered with.
TEST_F(GamePhysicsTest, AVersionTwoRoomsWorldRunsAtTheGameSpeedTheDataWasReadAt) {
  game.header.major = 2;
  game.header.gameSpeed = 40;
  game.rooms[1].physics = true;
  Write();
  int32_t rate = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "Step" && g_Frame == 1) {
      CallByName(self, "game_set_speed", {20, 0});
      CallByName(self, "room_goto_next", {});
    }
    if (self->id == 100003 && e == "Create" && g_CurrentRoom && g_CurrentRoom->physicsWorld)
      rate = static_cast<CPhysicsWorld*>(g_CurrentRoom->physicsWorld)->UpdateSpeed();
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(rate, 40);
}

}  // namespace

namespace {

// Pixels are metres divided by the scale, so a scale of 0 is refused: physics_world_create keeps the world it has,
// and a room stored with it gets none; no instance's position becomes infinite.
TEST_F(GamePhysicsTest, AScaleOfZeroIsRefusedAndNoPositionBecomesInfinite) {
  game.rooms[0].physics = true;
  game.rooms[0].gravityY = 10;
  game.rooms[0].pixelsToMetres = 0.1f;
  zbb::Object box = BoxObject(game);
  box.events.push_back({0, 0, game.CodeIndex("zbl_Object_obj_box_0_0")});
  game.objects.push_back(box);
  zbb::RoomInstance in;
  in.object = 2;
  in.id = 100004;
  in.x = 100;
  game.rooms[0].instances.push_back(in);
  game.rooms[1].physics = true;
  game.rooms[1].pixelsToMetres = 0;
  Write();

  std::string loadReport, createReport;
  float scale = -1;
  double x = -1, y = -1, phyX = -1;
  int roomBWorlds = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Create" && self->objectIndex == 2) {
      double f = CallByName(self, "physics_fixture_create", {});
      CallByName(self, "physics_fixture_set_box_shape", {f, 4, 4});
      CallByName(self, "physics_fixture_set_density", {f, 1});
      CallByName(self, "physics_fixture_bind", {f, double(self->id)});
    }
    if (e == "Step" && self->id == 100001 && g_Frame == 1) {
      loadReport = g_ErrorReport.lastError;
      g_ErrorReport.lastError.clear();
      CallByName(self, "physics_world_create", {0});
      createReport = g_ErrorReport.lastError;
      scale = static_cast<CPhysicsWorld*>(g_CurrentRoom->physicsWorld)->Scale();
    }
    if (e == "Step" && self->id == 100001 && g_Frame == 6) {
      CInstance* b = CInstance_FindByIdFast(100004);
      x = b->x, y = b->y, phyX = ReadVar(b, "phy_position_x");
      CallByName(self, "room_goto_next", {});
    }
    if (e == "Create" && self->id == 100003) {
      roomBWorlds = g_CurrentRoom->physicsWorld != nullptr;
      CallByName(self, "physics_world_create", {0});
      roomBWorlds += g_CurrentRoom->physicsWorld != nullptr;
    }
  };
  ASSERT_EQ(Run({"-testframes", "9"}), 0);
  EXPECT_NE(loadReport.find("pixels-to-metres scale of 0"), std::string::npos) << loadReport;
  EXPECT_NE(createReport.find("physics_world_create() The pixels-to-metres scale must be a number other than 0"),
            std::string::npos)
      << createReport;
  EXPECT_FLOAT_EQ(scale, 0.1f);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_TRUE(std::isfinite(y) && y > 0) << y;
  EXPECT_FLOAT_EQ(phyX, 100);
  EXPECT_EQ(roomBWorlds, 0);
}

}  // namespace
