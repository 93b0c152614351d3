// Resource built-ins reached by game code in the assembled runner: sprites and backgrounds from surfaces,
// sprite queries, asset lookup and script_execute through the function table.
#include <gtest/gtest.h>

#include <map>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// The game's script: the sum of its arguments.
void ScrSum(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args) {
  // Reads the number field without converting, so the arguments must be reals; with no arguments
  // the sum is 0.
  double sum = 0;
  for (int32_t i = 0; i < argc; ++i) sum += args[i]->real;
  *result = RValue_Real(sum);
}

class GameResourcesTest : public GameRunTest {};

TEST_F(GameResourcesTest, GameCodeMakesAndQueriesResources) {
  zbb::Object box = BoxObject(game);
  box.name = "obj_box";
  game.objects.push_back(box);
  // BoxObject has added its sprite to the game, so the last sprite is the box's. The y origin of 3
  // gives sprite_get_yoffset a value other than 0 to find.
  game.sprites.back().yo = 3;
  // Ties the script's name to a code entry. That entry is given ScrSum as its function before the
  // run, which is how script_execute reaches it.
  game.scripts.push_back({"scr_sum", game.CodeIndex("zbl_Script_scr_sum")});
  // Sounds and shaders are found in the tables the start-up fills, not in the data's records.
  for (const char* name : {"snd_first", "snd_second"}) {
    // Two sounds, so that finding snd_second at index 1 shows a real search by name and not just
    // the first record.
    zbb::Sound sound;
    sound.name = name;
    game.sounds.push_back(sound);
  }
  zbb::Shader shader;
  shader.name = "sha_tint";
  for (std::string& text : shader.sources) text = "// text";
  game.shaders.push_back(shader);
  // The game data must be complete here, as the run loads what is written.
  Write();
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_sum"))].script = ScrSum;
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    // Width and height differ, so a mix-up of the two would show in the width of 8 and the height
    // of 4 read back below.
    double surface = CallReal(self, "surface_create", {RValue_Real(8), RValue_Real(4)});
    seen["background"] = CallReal(self, "background_create_from_surface",
                             {RValue_Real(surface), RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(4),
                              RValue_Real(0), RValue_Real(0)});
    seen["background width"] = CallReal(self, "background_get_width", {RValue_Real(seen["background"])});
    seen["background exists"] = CallReal(self, "background_exists", {RValue_Real(seen["background"])});
    seen["background deleted"] = CallReal(self, "background_delete", {RValue_Real(seen["background"])});
    // The same index is asked about before and after the deletion: 1, then 0.
    seen["background after"] = CallReal(self, "background_exists", {RValue_Real(seen["background"])});
    double spr = CallReal(self, "sprite_create_from_surface",
                     {RValue_Real(surface), RValue_Real(0), RValue_Real(0), RValue_Real(8), RValue_Real(4),
                      RValue_Real(0), RValue_Real(0), RValue_Real(2), RValue_Real(1)});
    seen["new sprite height"] = CallReal(self, "sprite_get_height", {RValue_Real(spr)});
    double box = CallReal(self, "asset_get_index", {Text("spr_box")});
    seen["box"] = box;
    seen["box yoffset"] = CallReal(self, "sprite_get_yoffset", {RValue_Real(box)});
    seen["box type"] = CallReal(self, "asset_get_type", {Text("obj_box")});
    // The last name belongs to no asset and must give -1 for both index and type.
    for (const char* name : {"snd_second", "sha_tint", "no_such_asset"}) {
      seen[std::string(name) + " index"] = CallReal(self, "asset_get_index", {Text(name)});
      seen[std::string(name) + " type"] = CallReal(self, "asset_get_type", {Text(name)});
    }
    // The script's index comes from the lookup by name, so this covers both steps: 2 + 5 reaches
    // ScrSum and comes back as 7.
    seen["sum"] = CallReal(self, "script_execute", {RValue_Real(CallReal(self, "asset_get_index", {Text("scr_sum")})),
                                               RValue_Real(2), RValue_Real(5)});
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  // The index a new background gets is not fixed here; it just must not be negative.
  EXPECT_GE(seen["background"], 0);
  EXPECT_EQ(seen["background width"], 8);
  EXPECT_EQ(seen["background exists"], 1);
  EXPECT_EQ(seen["background deleted"], 1);
  EXPECT_EQ(seen["background after"], 0);
  EXPECT_EQ(seen["new sprite height"], 4);
  EXPECT_EQ(seen["box"], 0);
  EXPECT_EQ(seen["box yoffset"], 3);
  // Type 0 is an object, 2 a sound and 10 a shader. Index and type are separate answers: spr_box
  // has index 0 and obj_box has type 0.
  EXPECT_EQ(seen["box type"], 0);
  EXPECT_EQ(seen["snd_second index"], 1);
  EXPECT_EQ(seen["snd_second type"], 2);
  EXPECT_EQ(seen["sha_tint index"], 0);
  EXPECT_EQ(seen["sha_tint type"], 10);
  EXPECT_EQ(seen["no_such_asset index"], -1);
  EXPECT_EQ(seen["no_such_asset type"], -1);
  EXPECT_EQ(seen["sum"], 7);
  // Changed sprites renew the boxes of the instances drawn with them.
  EXPECT_NE(g_AssetServices.refreshInstanceBBoxes, nullptr);
}

}  // namespace

namespace {

// sprite_add_alpha (file, image count, precise, preload, x origin, y origin) and sprite_replace_alpha (the index
// first) load a file keeping its own alpha: an opaque image whose colour is also its corner's keeps every pixel.
// A missing file gives -1 (and no new slot) or 0.
TEST_F(GameResourcesTest, TheAlphaKeepingSpriteLoaders) {
  // This sprite takes index 0 and is the one sprite_replace_alpha works on.
  game.sprites.push_back(SquareSprite("spr_square", 4));
  Write();
  // Writes a picture of a single opaque colour into the test's directory and returns its path. A
  // loader that took the corner's colour for the background would clear the whole picture.
  auto png = [&](const char* name, int w, int h) {
    zbb::Image img;
    img.w = w;
    img.h = h;
    img.px.assign(size_t(w) * size_t(h), 0xFF0000FFu);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(zbb::EncodePng(img, bytes));
    std::string path = (dir / name).string(), err;
    EXPECT_TRUE(zbb::WriteFileBytes(path, bytes, err)) << err;
    return path;
  };
  // The strip is cut into two images, 8 / 2 = 4 pixels wide each; the wide picture is loaded as
  // one image of 12 x 3.
  std::string strip = png("strip.png", 8, 2), wide = png("wide.png", 12, 3);
  std::map<std::string, double> n;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    double added = CallReal(self, "sprite_add_alpha", {Text(strip), R(2), R(1), R(0), R(3), R(1)});
    n["added"] = added;
    n["number"] = CallReal(self, "sprite_get_number", {R(added)});
    n["width"] = CallReal(self, "sprite_get_width", {R(added)});
    n["precise"] = CallReal(self, "sprite_get_precise", {R(added)});
    n["xoffset"] = CallReal(self, "sprite_get_xoffset", {R(added)});
    n["yoffset"] = CallReal(self, "sprite_get_yoffset", {R(added)});
    n["bbox right"] = CallReal(self, "sprite_get_bbox_right", {R(added)});
    n["missing"] = CallReal(self, "sprite_add_alpha", {Text((dir / "none.png").string()), R(1), R(0), R(0), R(0), R(0)});
    // The slot after the added sprite must still be free, which shows that the failed load just
    // before left nothing behind.
    n["slot after"] = CallReal(self, "sprite_exists", {R(added + 1)});
    // Tried before the replacement that succeeds, so the later values of sprite 0 come from the
    // wide picture.
    n["replace missing"] =
        CallReal(self, "sprite_replace_alpha", {R(0), Text((dir / "none.png").string()), R(1), R(0), R(0), R(0), R(0)});
    n["replaced"] = CallReal(self, "sprite_replace_alpha", {R(0), Text(wide), R(1), R(0), R(0), R(2), R(0)});
    n["replaced width"] = CallReal(self, "sprite_get_width", {R(0)});
    n["replaced xoffset"] = CallReal(self, "sprite_get_xoffset", {R(0)});
    n["replaced bbox bottom"] = CallReal(self, "sprite_get_bbox_bottom", {R(0)});
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  // The new sprite goes behind those of the game data, so its index equals their number.
  EXPECT_EQ(n["added"], double(game.sprites.size()));
  EXPECT_EQ(n["number"], 2);
  EXPECT_EQ(n["width"], 4);
  EXPECT_EQ(n["precise"], 1);
  EXPECT_EQ(n["xoffset"], 3);
  EXPECT_EQ(n["yoffset"], 1);
  // The box's right side is the last opaque column: 4 - 1 = 3 for a full image.
  EXPECT_EQ(n["bbox right"], 3) << "no background colour was taken out";
  EXPECT_EQ(n["missing"], -1);
  EXPECT_EQ(n["slot after"], 0);
  EXPECT_EQ(n["replace missing"], 0);
  EXPECT_EQ(n["replaced"], 1);
  EXPECT_EQ(n["replaced width"], 12);
  EXPECT_EQ(n["replaced xoffset"], 2);
  // Three rows, all opaque, so the last one is 3 - 1 = 2.
  EXPECT_EQ(n["replaced bbox bottom"], 2);
}

// object_delete of an object that still has instances: they stay, without an object, wherever they are (in the
// room, deactivated, in a kept room), and nothing they do reaches an object made afterwards. Deleting a parent
// takes its descendants' instances out of its ancestors' lists.
TEST_F(GameResourcesTest, InstancesOfADeletedObjectStayWithoutAnObject) {
  // A persistent room keeps its instances when the game leaves it, which the deletion in the other
  // room depends on.
  game.rooms[0].persistent = true;
  Write();
  std::map<std::string, double> n;
  // These indices and ids are made in one step and used in later ones, so they live outside the
  // callback.
  double a = -1, made = -1, ia = -1, ib = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    // Chosen by object and not by id, because the story crosses rooms: rm_a and rm_b have a logger
    // of object 0 each, with different ids.
    if (self->objectIndex != 0 || e != "BeginStep") return;
    if (g_Frame == 2) {  // rm_a
      a = CallReal(self, "object_add", {});
      ia = CallReal(self, "instance_create", {R(1), R(2), R(a)});
      ib = CallReal(self, "instance_create", {R(3), R(4), R(a)});
      // One instance of a stays active and the other is deactivated, so both kinds are in the room
      // when it is put away.
      CallBuiltin(self, "instance_deactivate_object", {R(ib)});
      // Builds the chain g, p, c, with p the parent of c and g the parent of p. The instance made
      // of c therefore counts for g until p is deleted.
      double g = CallReal(self, "object_add", {}), p = CallReal(self, "object_add", {}), c = CallReal(self, "object_add", {});
      CallBuiltin(self, "object_set_parent", {R(p), R(g)});
      CallBuiltin(self, "object_set_parent", {R(c), R(p)});
      CallBuiltin(self, "instance_create", {R(0), R(0), R(c)});
      n["grandparent before"] = CallReal(self, "instance_number", {R(g)});
      n["parent deleted"] = CallReal(self, "object_delete", {R(p)});
      n["grandparent after"] = CallReal(self, "instance_number", {R(g)});
      n["child after"] = CallReal(self, "instance_number", {R(c)});
      // With p gone the chain is cut: c keeps its own instance but no longer descends from g.
      n["child descends"] = CallReal(self, "object_is_ancestor", {R(c), R(g)});
      CallBuiltin(self, "room_goto", {R(1)});
    } else if (g_Frame == 3) {  // rm_b: rm_a is kept with both instances of a
      // The object is deleted while its instances sit in the kept room, not in the running one.
      n["deleted"] = CallReal(self, "object_delete", {R(a)});
      n["exists"] = CallReal(self, "object_exists", {R(a)});
      // Made after the deletion, so that anything wrongly passing from the orphans to a newer
      // object would show up on it.
      made = CallReal(self, "object_add", {});
      CallBuiltin(self, "room_goto", {R(0)});
    } else if (g_Frame == 4) {  // rm_a again
      // Wakes the deactivated orphan; the checks follow a step later.
      CallBuiltin(self, "instance_activate_all", {});
    } else if (g_Frame == 5) {
      // Orphans that cannot be found are left out, so a lost instance shows as a count below 2 and
      // not as a null access.
      std::vector<CInstance*> orphans;
      for (double id : {ia, ib})
        if (CInstance* orphan = CInstance_FindByIdFast(int32_t(id))) orphans.push_back(orphan);
      for (CInstance* orphan : orphans) {
        // An orphan still carries the old index number, but its object pointer is null; code that
        // has just the index must not take it for a live object.
        n["orphans"] += !orphan->object && orphan->objectIndex == int32_t(a) ? 1 : 0;
        CallBuiltin(orphan, "alarm_set", {R(0), R(3)});
      }
      // Read after both orphans have set an alarm, so an alarm counted for the wrong object would
      // make this more than 0.
      n["new object's alarms"] = Object_Data(int32_t(made))->alarmsRunning;
      n["of the deleted object"] = CallReal(self, "instance_number", {R(a)});
      // Changing an orphan into a live object must work without an old object to leave; the next
      // step counts both under the new one.
      for (CInstance* orphan : orphans) CallBuiltin(orphan, "instance_change", {R(made), R(0)});
    } else if (g_Frame == 6) {
      n["changed into the new object"] = CallReal(self, "instance_number", {R(made)});
      // The two are looked up again by id, as the pointers of the step before were not kept.
      for (double id : {ia, ib})
        if (CInstance* inst = CInstance_FindByIdFast(int32_t(id))) CallBuiltin(inst, "instance_destroy", {});
    }
  };
  // The story runs from frame 2 to frame 6, and the seventh frame lets the step after the
  // destruction run too.
  ASSERT_EQ(Run({"-testframes", "7"}), 0);
  EXPECT_EQ(n["grandparent before"], 1);
  EXPECT_EQ(n["parent deleted"], 1);
  EXPECT_EQ(n["grandparent after"], 0) << "the child's instance no longer descends from the grandparent";
  EXPECT_EQ(n["child after"], 1);
  EXPECT_EQ(n["child descends"], 0);
  EXPECT_EQ(n["deleted"], 1);
  EXPECT_EQ(n["exists"], 0);
  EXPECT_GT(made, a) << "a new object takes a new index";
  EXPECT_EQ(n["orphans"], 2) << "the kept room's instances, deactivated or not, have no object";
  EXPECT_EQ(n["new object's alarms"], 0) << "an alarm set on an orphan does not reach the new object";
  EXPECT_EQ(n["of the deleted object"], 0);
  EXPECT_EQ(n["changed into the new object"], 2);
}

}  // namespace
