// The level manager's Room Start: the current section of the level document built into the room, then the player placed
// and what it carried out of the previous section given back.
#include <algorithm>
#include <string>

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kCell;
using game::kControl;
using game::kNoone;
using game::kOtherEvent;
using game::kShift;

namespace {

constexpr int32_t kRoomStart = 4;
constexpr int32_t kKeyX = 88, kKeyZ = 90;
constexpr double kForegroundDepth = 9, kBackgroundDepth = 12;

// The player and the forms it enters a section in.
const int32_t kPlayerForms[] = {obj_zazev, obj_warpzazev, obj_jumpspawn, obj_vinespawn};

// The section map named by global.section, when it holds what the build reads; else undefined, after one line in the
// log naming the section.
Value SectionToBuild(Code& c, const Value& doc) {
  Value name = Code::global(V_section);
  Value section = name.isText() ? c.call(F_ds_map_find_value, {doc, name}) : Value();
  bool whole = IsMap(c, section);
  for (const char* key : {"WIDTH", "HEIGHT"}) {
    if (!whole) break;
    Value cells = Entry(c, section, key);
    whole = cells.isNumber() && cells >= Value(1);
  }
  for (const char* key : {"TILES", "TILES_BG", "OBJECTS", "MARKERS", "MODIFIERS"}) {
    if (!whole) break;
    whole = IsMap(c, Entry(c, section, key));
  }
  if (whole) return section;
  std::string line =
      "Section \"" + c.call(F_string, {name}).text() + "\" is missing from the level or incomplete; it is not built.";
  c.call(F_show_debug_message, {line});
  return Value();
}

// Asks for the room at the section's size when it differs; true when a restart is on its way.
bool ResizeRoom(Code& c, const Value& section) {
  double width = Entry(c, section, "WIDTH").real() * kCell;
  double height = Entry(c, section, "HEIGHT").real() * kCell;
  if (c.get(V_room_width) == Value(width) && c.get(V_room_height) == Value(height)) return false;
  Value room = c.get(V_room);
  c.call(F_room_set_height, {room, height});
  c.call(F_room_set_width, {room, width});
  c.call(F_room_restart);
  c.with(obj_persistent, [&] {
    c.set(V_mode, 0);
    c.setAlarm(1, 0);
  });
  return true;
}

void SetScene(Code& c, const Value& section) {
  c.set(V_levelmusic, c.script(zbl_Script_scr_gen_music, {Entry(c, section, "MUSIC")}));
  if (NumberIs(c.get(V_levelmusic), snd_horror)) c.call(F_instance_create, {0, 0, obj_suspense});
  c.setAt(V_background_index, 0, c.script(zbl_Script_scr_gen_background, {Entry(c, section, "BACKGROUND")}));
  if (NumberIs(Entry(c, section, "DARKNESS"), 1)) c.with(obj_lightmanager, [&] { c.set(V_ambientlight, 0); });
  if (NumberIs(Entry(c, section, "RAIN"), 1)) c.call(F_instance_create, {0, 0, obj_stormmaker});
}

void LayTiles(Code& c, const Value& section, const char* layer, double depth) {
  Walk(c, Entry(c, section, layer), [&](const Value& key, const Value& cell) {
    c.script(zbl_Script_scr_gen_tile, {key, cell, depth});
  });
}

// Grows every `object` cell (exactly that object when `exact`) over the cells of the same kind that touch it below (or
// on its right); the absorbed cells are destroyed. Scales add up, so a run ends as one instance at its first cell
// whatever order the cells are visited in.
void MergeRuns(Code& c, int32_t object, bool vertical, bool exact) {
  const int32_t scale = vertical ? V_image_yscale : V_image_xscale;
  auto probe = [&] {
    return vertical ? c.call(F_instance_position, {c.get(V_x), c.get(V_bbox_bottom).real() + 1, object})
                    : c.call(F_instance_position, {c.get(V_bbox_right).real() + 1, c.get(V_y), object});
  };
  c.with(object, [&] {
    if (exact && !NumberIs(c.get(V_object_index), object)) return;
    if (!Exists(c, c.get(V_id))) return;
    for (Value b = probe(); Found(b) && Exists(c, b); b = probe()) {
      if (exact && !NumberIs(c.of(b, V_object_index), object)) break;
      c.set(scale, c.get(scale).real() + c.of(b, scale).real());
      c.with(b, [&] { c.call(F_instance_destroy); });
    }
  });
}

void CreateEntries(Code& c, const Value& section, const char* layer, GeneratedScriptFn catalogue) {
  Walk(c, Entry(c, section, layer), [&](const Value& key, const Value& name) { c.script(catalogue, {key, name}); });
}

bool AnyPlayerForm(Code& c) {
  for (int32_t form : kPlayerForms)
    if (Exists(c, form)) return true;
  return false;
}

void AddWater(Code& c, const Value& section) {
  Value level = Entry(c, section, "WATER_LEVEL");
  double rows = level.isNumber() ? level.real() : 0;
  if (!game::Above(level, 0) && !Exists(c, obj_waterlevelblock)) return;
  c.call(F_instance_create, {0, c.get(V_room_height).real() - rows * kCell, obj_watershader});
  Value colour = Entry(c, section, "WATER_COLOR");
  int32_t sprite = -1;
  if (colour.isText() && colour.text() == "Red")
    sprite = spr_watertop_r;
  else if (colour.isText() && colour.text() == "Green")
    sprite = spr_watertop_g;
  if (sprite >= 0) c.with(obj_watershader, [&] { c.set(V_sprite_index, sprite); });
  Value saved = Code::global(V_waterlevelprev);
  if (!NumberIs(saved, -1)) c.with(obj_watershader, [&] { c.set(V_y, saved); });
}

// Steps 3 to 22: the section's room content, then Room Start for everything in the room.
void Build(Code& c, const Value& section) {
  SetScene(c, section);
  LayTiles(c, section, "TILES", kForegroundDepth);
  MergeRuns(c, obj_solid, true, true);
  MergeRuns(c, obj_solidtop, false, true);
  MergeRuns(c, obj_slippery, true, false);
  LayTiles(c, section, "TILES_BG", kBackgroundDepth);
  CreateEntries(c, section, "OBJECTS", zbl_Script_scr_gen_object_level);
  CreateEntries(c, section, "MARKERS", zbl_Script_scr_gen_marker_level);
  CreateEntries(c, section, "MODIFIERS", zbl_Script_scr_gen_modifier_level);
  if (!AnyPlayerForm(c)) c.call(F_instance_create, {8, 0, obj_zazev});
  AddWater(c, section);
  c.set(V_visible, false);
  c.with(game::kAll, [&] { c.call(F_event_perform, {kOtherEvent, kRoomStart}); });
  c.set(V_visible, true);
}

// X acts as Shift and Z as Control, unless a section entered earlier set it up already.
void MapKeys(Code& c) {
  if (!NumberIs(c.call(F_keyboard_get_map, {kKeyX}), kKeyX)) return;
  c.call(F_keyboard_set_map, {kKeyX, kShift});
  c.call(F_keyboard_set_map, {kKeyZ, kControl});
}

void FirstEntry(Code& c) {
  if (!NumberIs(Code::global(V_zazevstart), 0)) return;
  Code::setGlobal(V_zazevstart, 1);
  Code::setGlobal(V_carrieditem, kNoone);
  Code::setGlobal(V_star, 0);
  if (!NumberIs(Code::global(V_checkpoint_x), kNoone)) {
    c.userEvent(0);
    c.call(F_instance_create, {Code::global(V_checkpoint_x), Code::global(V_checkpoint_y), obj_zazev});
  }
  c.call(F_instance_create, {0, 0, obj_zazevstart});
}

void HandOverMusic(Code& c) {
  Value playing = Code::global(V_levelmusic);
  if (playing == c.get(V_levelmusic)) return;
  game::StopSound(c, playing);
  Code::setGlobal(V_levelmusic, c.get(V_levelmusic));
}

// The form the player arrives in after a warp, beside the destination marker;
// -1 for none.
struct Arrival {
  int32_t object;
  double dx;
};
Arrival ArrivalBy(const Value& postchange) {
  const Arrival forms[] = {{obj_zazev, 8}, {obj_warpzazev, 16}, {obj_jumpspawn, 8}, {obj_vinespawn, 8}};
  for (int i = 0; i < 4; ++i)
    if (NumberIs(postchange, i)) return forms[i];
  return {-1, 0};
}

// A warp in progress: the player comes out at the destination marker. A destination that cannot be found (or an unknown
// way in) would leave the section without a player: the default player then stands at (8, 0).
void ArriveFromWarp(Code& c) {
  Value destination = Code::global(V_post_section);
  if (destination.isText() && destination.text().empty()) return;
  c.userEvent(0);
  Value marker = c.script(zbl_Script_scr_find_marker, {destination});
  Arrival arrival = ArrivalBy(Code::global(V_postchange));
  if (Found(marker) && arrival.object >= 0) {
    double x = c.of(marker, V_x).real() + arrival.dx;
    c.call(F_instance_create, {x, c.of(marker, V_y), arrival.object});
  } else {
    c.call(F_instance_create, {8, 0, obj_zazev});
  }
  Code::setGlobal(V_post_section, "");
}

void RestoreCarriedItem(Code& c) {
  Value maxammo = c.get(V_maxammo);
  Value item = c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y).real() + 15, Code::global(V_carrieditem)});
  // An object index that names no object creates nothing (-1, which a with would read as self).
  if (Found(item)) {
    c.with(item, [&] {
      Code::setGlobal(V_shallihold, 2);
      c.set(V_held, 1);
      Value sprite = Code::global(V_carriedsprite);
      if (!NumberIs(sprite, kNoone)) {
        c.set(V_sprite_index, sprite);
        Code::setGlobal(V_carriedsprite, kNoone);
      }
      Value ammo = Code::global(V_ammo);
      if (game::Above(ammo, 0)) {
        c.set(V_depth, -6);
        c.set(V_ammo, ammo);
        c.set(V_maxammo, maxammo);
      }
    });
    if (Exists(c, obj_zazev)) {
      Value hold = Code::global(V_shallihold);
      c.with(obj_zazev, [&] { c.set(V_holding, hold); });
      Code::setGlobal(V_shallihold, 0);
    }
  }
  Code::setGlobal(V_carrieditem, kNoone);
}

void RestoreCarryOver(Code& c) {
  if (NumberIs(Code::global(V_vuruz), 2)) {
    c.call(F_instance_create, {0, 0, obj_raroreshoe});
  } else if (!NumberIs(Code::global(V_carrieditem), kNoone)) {
    RestoreCarriedItem(c);
  }
  Value star = Code::global(V_star);
  if (!game::Above(star, 0)) return;
  Value power = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_invincibility});
  c.with(power, [&] { c.setAlarm(0, std::max(star.real(), 30.0)); });
  Code::setGlobal(V_star, 0);
}

}  // namespace

void zbl_Object_obj_levelmanager_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_4", self, other);
  // Off only while this event hands Room Start to every instance, this one included.
  if (!c.get(V_visible).truth()) return;
  Value doc = Code::global(V_leveldata);
  if (IsMap(c, doc)) {
    Value section = SectionToBuild(c, doc);
    if (!section.isUndefined()) {
      if (ResizeRoom(c, section)) return;
      Build(c, section);
    }
  }
  MapKeys(c);
  FirstEntry(c);
  HandOverMusic(c);
  ArriveFromWarp(c);
  if (NumberIs(Code::global(V_died), 1)) {
    Code::setGlobal(V_died, 0);
    return;
  }
  RestoreCarryOver(c);
}
