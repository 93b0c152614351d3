// The game data's collision switches in the assembled program: which pass finds the collision pairs (the order
// of the events shows it) and how instance boxes are rounded.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

constexpr uint64_t kFastCollision = 1ull << 26, kCollisionVariant = 1ull << 27;
constexpr int32_t kA = 100010, kB = 100011, kProbe = 100012;

struct SwitchCase {
  const char* name;
  uint32_t major;
  uint64_t extraFlags;  // option bits on top of the game's own
  // Collision events of frames 1 to 3 ("a" or "b": the instance whose event ran), in order.
  std::vector<std::string> events;
  double bboxLeft;  // of an 8 x 8 box moved to x = 110.6
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class GameCollisionSwitchesTest : public GameRunTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // obj_a and obj_b (8 x 8 boxes, each with a collision event with the other) overlap at (0, 0) and (4, 0); a
  // is placed first. obj_probe has the same box and no collisions.
  void AddOverlappingPair() {
    zbb::Object a = BoxObject(game);
    const int32_t indexA = int32_t(game.objects.size()), indexB = indexA + 1;
    zbb::Object b = a, probe = a;
    a.name = "obj_a", b.name = "obj_b", probe.name = "obj_probe";
    a.events.push_back({4, indexB, game.CodeIndex("zbl_Object_obj_a_Collision_" + std::to_string(indexB))});
    b.events.push_back({4, indexA, game.CodeIndex("zbl_Object_obj_b_Collision_" + std::to_string(indexA))});
    game.objects.insert(game.objects.end(), {a, b, probe});
    zbb::RoomInstance in;
    in.object = indexA, in.id = kA, in.x = 0;
    game.rooms[0].instances.push_back(in);
    in.object = indexB, in.id = kB, in.x = 4;
    game.rooms[0].instances.push_back(in);
    in.object = indexB + 1, in.id = kProbe, in.x = 100, in.y = 100;
    game.rooms[0].instances.push_back(in);
    game.header.lastInstanceId = kProbe;
  }
};

TEST_P(GameCollisionSwitchesTest, TheOptionsChooseTheCollisionPassAndTheBoxRounding) {
  const SwitchCase& c = GetParam();
  game.header.major = c.major;
  game.options.flags |= c.extraFlags;
  AddOverlappingPair();
  Write();
  std::vector<std::string> events;
  double bboxLeft = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (g_CurrentEvent.type == 4 && g_Frame <= 3) events.push_back(self->id == kA ? "a" : "b");
    if (self->id != 100001 || e != "Step" || g_Frame != 1) return;
    CInstance* probe = CInstance_FindByIdFast(kProbe);
    ASSERT_NE(probe, nullptr);
    RValue x = RValue_Real(110.6);
    ASSERT_TRUE(Variable_SetValue_Direct(probe, Variable_BuiltIn_Find("x"), ARRAY_INDEX_WHOLE, &x));
    RValue left = RValue_Undefined();
    ASSERT_TRUE(Variable_GetValue_Direct(probe, Variable_BuiltIn_Find("bbox_left"), ARRAY_INDEX_WHOLE, &left));
    bboxLeft = left.Kind() == VALUE_REAL ? left.real : -12345;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(bboxLeft, c.bboxLeft);
}

// The legacy pass takes the pair entry (obj_a, obj_b) every step: a's event first. The tree pass queries the
// check list from its head, where the instance filed last stands: b's query finds a and makes the one pair
// (b, a); a, the hit, is marked for the next pass, whose pair is (a, b), and so on while they touch. Boxes are
// truncated only with the tree on and the collision variant off.
INSTANTIATE_TEST_SUITE_P(
    Options, GameCollisionSwitchesTest,
    ::testing::Values(
        SwitchCase{"LegacyVersionOne", 1, 0, {"a", "b", "a", "b", "a", "b"}, 111},
        SwitchCase{"FastCollision", 1, kFastCollision, {"b", "a", "a", "b", "b", "a"}, 110},
        SwitchCase{"FastCollisionAndVariant", 1, kFastCollision | kCollisionVariant,
                   {"b", "a", "a", "b", "b", "a"}, 111},
        SwitchCase{"VersionTwo", 2, 0, {"b", "a", "a", "b", "b", "a"}, 111}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

}  // namespace
