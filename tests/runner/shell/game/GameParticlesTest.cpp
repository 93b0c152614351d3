// Particles through the running game: game code makes types, systems and effects through the built-in table,
// the game step updates the systems and a room change clears the effects.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Graphics_Layers.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double CallWithNumbers(CInstance* self, const char* name, std::vector<double> args) {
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

class GameParticlesTest : public GameRunTest {};

TEST_F(GameParticlesTest, TheStepAgesParticlesAndARoomChangeClearsTheEffects) {
  double system = -1, effects = -1;
  std::vector<double> counts;
  double effectsBefore = -1, effectsAfter = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Create" && self->id == 100001) {
      double t = CallWithNumbers(self, "part_type_create", {});
      CallWithNumbers(self, "part_type_life", {t, 5, 5});
      system = CallWithNumbers(self, "part_system_create", {});
      CallWithNumbers(self, "part_particles_create", {system, 10, 10, t, 3});
      CallWithNumbers(self, "effect_create_above", {0, 20, 20, 1, 0xFF});
      effects = system + 2;  // the below system, then the above one
    }
    if (e == "BeginStep" && self->id == 100001) {
      counts.push_back(CallWithNumbers(self, "part_particles_count", {system}));
      if (g_Frame == 7) {
        effectsBefore = CallWithNumbers(self, "part_particles_count", {effects});
        CallWithNumbers(self, "room_goto_next", {});
      }
    }
    if (e == "Create" && self->id == 100003) effectsAfter = CallWithNumbers(self, "part_particles_count", {effects});
  };
  ASSERT_EQ(Run({"-testframes", "10"}), 0);
  ASSERT_GE(counts.size(), 7u);
  // Made in the first frame's Create, updated once per step after End Step: gone in the sixth frame.
  EXPECT_EQ(std::vector<double>(counts.begin(), counts.begin() + 7), (std::vector<double>{3, 3, 3, 3, 3, 0, 0}));
  EXPECT_EQ(effectsBefore, 21);
  EXPECT_EQ(effectsAfter, 0);
  EXPECT_NE(g_GR_Particles.maxDepth, nullptr);
  EXPECT_NE(g_GR_Layers.drawParticleSystem, nullptr);
}

}  // namespace

namespace {

// Version 2: the room end lets go of the systems made for the room after its Room End events and before the
// room is deleted (whose Clean Up events no longer find them); a persistent system lives on into the next room.
TEST_F(GameParticlesTest, AVersionTwoRoomEndDropsTheRoomsSystemsBetweenRoomEndAndCleanUp) {
  GiveFirstRoomTwoLayers(game);
  Write();
  double once = -1, kept = -1;
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id == 100001 && e == "Step" && g_Frame == 1) {
      once = CallWithNumbers(self, "part_system_create_layer", {4, 0});
      kept = CallWithNumbers(self, "part_system_create_layer", {4, 1});
      CallWithNumbers(self, "room_goto_next", {});
    }
    if (self->id == 100001 && (e == "RoomEnd" || e == "CleanUp")) seen[e] = CallWithNumbers(self, "part_system_exists", {once});
    if (self->id == 100003 && e == "Create") {
      seen["next room: room's"] = CallWithNumbers(self, "part_system_exists", {once});
      seen["next room: persistent"] = CallWithNumbers(self, "part_system_exists", {kept});
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GE(once, 0);
  EXPECT_EQ(seen, (std::map<std::string, double>{
                      {"RoomEnd", 1}, {"CleanUp", 0}, {"next room: room's", 0}, {"next room: persistent", 1}}));
}

}  // namespace
