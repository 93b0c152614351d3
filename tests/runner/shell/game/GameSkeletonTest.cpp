// Skeleton sprites through the running game: a kind-2 record loads at graphics start-up, game code reaches the
// skeleton built-ins through the function table, and drawing the instance runs its animation events.
#include <gtest/gtest.h>

#include <map>

#include "runner/core/Code/Code_Function.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/runner/graphics/Skeleton/SkeletonFixture.h"
#include "tests/runner/shell/game/GameFixture.h"
#include "tools/builder/SpriteKinds.h"

using namespace gametest;

namespace {

// Copies the text into a std::string before clearing the result, because the text belongs to the
// RValue. A result that is not a string, or has no text, gives "<not a string>", so a failed
// comparison shows it and it can't be mistaken for a real empty string.
std::string Str(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  std::string s = r.Kind() == VALUE_STRING && RValue_GetText(&r) ? RValue_GetText(&r) : "<not a string>";
  RValue_Clear(&r);
  return s;
}

// Holds the messages caught by the replaced error handler, whose lambda captures nothing and so
// needs storage it can reach without the test's locals. The list outlives a single run, so it has
// to be cleared before one.
std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

class GameSkeletonTest : public GameRunTest {
 protected:
  // spr_box (bitmap) and spr_hero (skeleton); obj_logger handles the animation events.
  void AddSprites() {
    // The index is taken as the last sprite right after this call, so nothing may add a sprite in
    // between.
    BoxObject(game);
    box = int32_t(game.sprites.size()) - 1;
    zbb::Sprite hero;
    hero.name = "spr_hero";
    hero.kind = 2;
    hero.kindData = zbb::SkeletonSpriteData(skeltest::kHeroJson, skeltest::kHeroAtlas, skeltest::HeroPng(), 16, 16);
    game.sprites.push_back(hero);
    heroIndex = int32_t(game.sprites.size()) - 1;
    // Both subtypes reach g_React as "Other"; a reaction tells them apart by
    // g_CurrentEvent.subtype. The events must be in the object before Write() stores the game.
    for (int sub : {58, 59})
      game.objects[0].events.push_back({7, sub, game.CodeIndex("zbl_Object_obj_logger_7_" + std::to_string(sub))});
    Write();
  }
  // Valid only after AddSprites(); the reactions read them while the game runs.
  int32_t box = -1, heroIndex = -1;
};

TEST_F(GameSkeletonTest, GameCodeReachesTheSkeletonBuiltins) {
  AddSprites();
  std::map<std::string, double> n;
  std::map<std::string, std::string> s;
  g_React = [&](const std::string& e, CInstance* self) {
    // Instance 100001 becomes the skeleton and every other created instance the bitmap, which
    // gives the calls below one of each kind.
    if (e == "Create") self->SetSpriteIndex(self->id == 100001 ? heroIndex : box);
    if (e != "BeginStep" || self->id != 100001 || g_Frame != 1) return;
    CInstance* plain = CInstance_FindByIdFast(100002);
    // The 0.5 is a marker: the refused call must return 0 and leave it as it is.
    plain->imageIndex = 0.5f;
    n["set on bitmap"] = CallReal(plain, "skeleton_animation_set", {Text("walk")});
    n["bitmap image_index"] = plain->imageIndex;
    // Another marker: setting track 1 must keep the 3, while setting track 0 puts the image index
    // back to 0.
    self->imageIndex = 3;
    n["set_ext track 1"] = CallReal(self, "skeleton_animation_set_ext", {Text("idle"), R(1)});
    n["image_index after track 1"] = self->imageIndex;
    CallReal(self, "skeleton_animation_set_ext", {Text("walk"), R(0)});
    n["image_index after track 0"] = self->imageIndex;
    // Track 0 now plays "walk" and track 1 "idle". With two arguments the answer is track 0's
    // animation, although the first argument is 1.
    s["get_ext two arguments"] = Str(self, "skeleton_animation_get_ext", {R(1), R(5)});
    s["get_ext track 1"] = Str(self, "skeleton_animation_get_ext", {R(1)});
    n["frames"] = CallReal(self, "skeleton_animation_get_frames", {Text("walk")});
    double list = CallReal(self, "ds_list_create", {});
    // The handler is swapped for the one call that must fail, then put back so that later errors
    // take their usual way.
    auto saved = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = [](const char* text, int) { Errors().push_back(text); };
    n["list of bitmap"] = CallReal(self, "skeleton_animation_list", {R(box), R(list)});
    g_CoreServices.showErrorTrace = saved;
    n["list of hero"] = CallReal(self, "skeleton_animation_list", {R(heroIndex), R(list)});
    s["list 0"] = Str(self, "ds_list_find_value", {R(list), R(0)});
    s["list 1"] = Str(self, "ds_list_find_value", {R(list), R(1)});
    RValue bounds = CallBuiltin(self, "skeleton_get_bounds", {R(0)});
    // The length is read before the clear, which may release the array; -1 stands for a result
    // that is no array.
    n["bounds values"] = bounds.Kind() == VALUE_ARRAY ? bounds.arr->rows[0].length : -1;
    RValue_Clear(&bounds);
    double map = CallReal(self, "ds_map_create", {});
    // The root goes first because the map is used again for "body", which adds a "parent" key; in
    // the other order the check for a missing parent would mean nothing.
    n["root data"] = CallReal(self, "skeleton_bone_data_get", {Text("root"), R(map)});
    n["root has parent"] = CallReal(self, "ds_map_exists", {R(map), Text("parent")});
    n["body data"] = CallReal(self, "skeleton_bone_data_get", {Text("body"), R(map)});
    s["body parent"] = Str(self, "ds_map_find_value", {R(map), Text("parent")});
    n["unknown bone"] = CallReal(self, "skeleton_bone_data_get", {Text("tail"), R(map)});
  };
  Errors().clear();
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(n["set on bitmap"], 0);
  EXPECT_EQ(n["bitmap image_index"], 0.5);
  EXPECT_EQ(n["set_ext track 1"], 1);
  EXPECT_EQ(n["image_index after track 1"], 3);
  EXPECT_EQ(n["image_index after track 0"], 0);
  EXPECT_EQ(s["get_ext two arguments"], "walk");
  EXPECT_EQ(s["get_ext track 1"], "idle");
  EXPECT_EQ(n["frames"], 45);  // 1.5 s in a room of speed 30
  EXPECT_EQ(n["list of bitmap"], -1);
  EXPECT_EQ(Errors(), std::vector<std::string>{"skeleton_animation_list: Sprite is not a Skeleton"});
  EXPECT_EQ(n["list of hero"], 1);
  EXPECT_EQ(s["list 0"], "walk");
  EXPECT_EQ(s["list 1"], "idle");
  EXPECT_EQ(n["bounds values"], 8);  // 3 points: count, name and six coordinates
  EXPECT_EQ(n["root data"], 1);
  EXPECT_EQ(n["root has parent"], 0);
  EXPECT_EQ(n["body data"], 1);
  EXPECT_EQ(s["body parent"], "root");
  EXPECT_EQ(n["unknown bone"], 0);
}

TEST_F(GameSkeletonTest, DrawingTheInstanceRunsItsAnimationEvents) {
  AddSprites();
  // One animation event, copied out while it runs: the map that holds its values is named by
  // eventData, which is back to -1 outside the event.
  struct Seen {
    int frame;
    std::string name, text;
    double integer, real;
  };
  std::vector<Seen> events;
  std::vector<int32_t> eventDataOutside;
  int updates = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Create" && self->id == 100001) self->SetSpriteIndex(heroIndex);
    if (self->id != 100001) return;
    // The animation moves on as the instance is drawn, so its events depend on this call.
    if (e == "Draw") CallReal(self, "draw_self", {});
    if (e == "BeginStep") eventDataOutside.push_back(g_BuiltinState.eventData);
    if (e != "Other") return;
    if (g_CurrentEvent.subtype == 58) ++updates;
    if (g_CurrentEvent.subtype != 59) return;
    double map = g_BuiltinState.eventData;
    events.push_back({g_Frame, Str(self, "ds_map_find_value", {R(map), Text("name")}),
                      Str(self, "ds_map_find_value", {R(map), Text("string")}),
                      CallReal(self, "ds_map_find_value", {R(map), Text("integer")}),
                      CallReal(self, "ds_map_find_value", {R(map), Text("float")})});
  };
  // 41 frames pass the last key at 37.5 but stop short of the walk's 45 frames, so no key can come
  // round a second time.
  ASSERT_EQ(Run({"-testframes", "41"}), 0);
  // Keys at 0.5 s, 1.0 s and 1.25 s of the walk: frames 15, 30 and 37.5 at 30 frames a second.
  ASSERT_EQ(events.size(), 3u);
  struct Want {
    const char* name;
    const char* text;
    double integer, real;
  } want[] = {{"step", "thud", 3, 0}, {"blank", "", 0, 2.5}, {"step", "clank", 3, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].name, want[i].name) << i;
    EXPECT_EQ(events[i].text, want[i].text) << i;  // the key's own string, else the event's, else ""
    EXPECT_EQ(events[i].integer, want[i].integer) << i;
    EXPECT_EQ(events[i].real, want[i].real) << i;
  }
  EXPECT_LT(events[0].frame, events[1].frame);
  // A lower bound, since updates come with drawn frames and the exact number is not the point
  // here.
  EXPECT_GT(updates, 30);
  for (int32_t id : eventDataOutside) EXPECT_EQ(id, -1);
}

}  // namespace
