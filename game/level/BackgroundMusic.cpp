// The background and music catalogue: a section's background and music names as assets.
#include <string>
#include <vector>

#include "game/common/Script.h"

using game::Script;
using game::Value;

namespace {

struct Backdrop {
  const char* name;
  int32_t background;
  int32_t r, g, b;  // the ambient light that goes with it
  bool animated;     // its frames are cycled by an obj_bganimator
};

struct Tune {
  const char* name;
  int32_t sound;
};

const std::vector<Backdrop>& Backdrops() {
  static const std::vector<Backdrop> backdrops = {
      {"Wall", bg_classic, 32, 32, 64, false},
      {"Red Wall", bg_castlewall, 111, 0, 15, false},
      {"Clouds", bg_clouds_dark, 32, 32, 64, false},
      {"Red Clouds", bg_clouds, 111, 0, 15, false},
      {"Cave", bg_cave, 64, 32, 32, false},
      {"Blue Cave", bg_cave_blue, 32, 32, 64, false},
      {"Dungeon", bg_underground, 32, 32, 64, false},
      {"Red Dungeon", bg_castle, 111, 0, 15, false},
      {"Desert", bg_desert, 32, 32, 64, false},
      {"Desert Bricks", bg_desertbrick, 64, 32, 32, false},
      {"Crypt Bricks", bg_crypt, 32, 64, 48, false},
      {"Snow", bg_snow, 40, 48, 128, false},
      {"Cold Storage", bg_coldstorage, 40, 48, 128, false},
      {"Mountain", bg_mountain, 32, 32, 64, false},
      {"Factory", bg_factory, 32, 32, 64, false},
      {"Metal", bg_metal, 32, 32, 64, false},
      {"Ghost House", bg_ghosthouse, 0, 35, 27, false},
      {"Ice", bg_ice_0, 40, 48, 128, true},
      {"Forest", bg_leaves_0, 32, 32, 64, true},
      {"Red Forest", bg_leaves_red_0, 111, 0, 15, true},
      {"Pipes", bg_pipes, 32, 32, 64, false},
      {"Storm", bg_stormy, 32, 32, 64, false},
      {"Cabin", bg_cabin, 32, 32, 64, false},
      {"Volcano", bg_volcano, 32, 32, 64, false},
      {"Fort", bg_fort, 32, 32, 64, false},
  };
  return backdrops;
}

const std::vector<Tune>& Tunes() {
  static const std::vector<Tune> tunes = {
      {"Sick", Sick},         {"Dubstep", Dubstep},   {"Cool", Cool},     {"Horror", snd_horror}, {"Techno", Techno},
      {"Dark", Dark},         {"Drop", Drop},         {"Cave", Cave},     {"Edge", Edge},         {"Corrupt", Corrupt},
      {"Dirty", Dirty},       {"Hardcore", Hardcore}, {"WubWub", WubWub}, {"Frost", Frost},       {"Airship", Airship},
      {"Dramatic", Dramatic}, {"Fort", Fort},         {"Smithy", Smithy},
  };
  return tunes;
}

// The first row of the table whose name is the text exactly; none for a value that is no text.
template <class Row>
const Row* FindRow(const std::vector<Row>& rows, const Value& name) {
  if (!name.isText()) return nullptr;
  std::string text = name.text();
  for (const Row& row : rows)
    if (text == row.name) return &row;
  return nullptr;
}

}  // namespace

// (name): the background's index, "Wall"'s when the name is unknown; a known name also sets the
// light managers' ambient light, and an animated one first makes the animator that cycles its frames.
void zbl_Script_scr_gen_background(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_gen_background", self, other, result, argc, args);
  const Backdrop* row = FindRow(Backdrops(), s.arg(0));
  if (!row) return;
  if (row->animated) s.call(F_instance_create, {0, 0, obj_bganimator});
  Value ambient = s.call(F_make_colour_rgb, {row->r, row->g, row->b});
  s.with(obj_lightmanager, [&] { s.set(V_ambientlight, ambient); });
  s.ret(row->background);
}

// (name): the sound of the music, "Sick" when the name is unknown.
void zbl_Script_scr_gen_music(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_gen_music", self, other, result, argc, args);
  const Tune* row = FindRow(Tunes(), s.arg(0));
  s.ret(row ? row->sound : Sick);
}
