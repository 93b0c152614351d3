// The checkpoint, which keeps where the player starts again, and the goal post, which ends the level.
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// A pole with its flag beside it; the flag's sprite is the pole's state.
void DrawPole(Code& c, int32_t pole) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_draw_sprite, {pole, 0, x, y});
  c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), x + 10, y + 16});
}

void Untouched(Code& c) {
  c.set(V_sprite_index, spr_flag_zovivu);
  c.set(V_image_speed, 0.15);
}

void Whistle(Code& c) {
  game::Play(c, snd_whistle);
  c.call(F_instance_create, {c.get(V_x).real() + 18, c.get(V_y).real() + 24, obj_spinthump});
}

}  // namespace

void zbl_Object_obj_checkpoint_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_checkpoint_Create_0", self, other);
  Untouched(c);
}

// Taken: saves the place, the section, the on/off state and the water level, and refills health.
void zbl_Object_obj_checkpoint_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_checkpoint_Collision_0", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_flag_zovivu) || Exists(c, obj_spinthump)) return;
  c.with(obj_checkpoint, [&] { c.set(V_sprite_index, spr_flag_zovivu); });
  c.set(V_sprite_index, spr_flag_zazev);
  Code::setGlobal(V_checkpoint_x, c.get(V_x).real() + 8);
  Code::setGlobal(V_checkpoint_y, c.get(V_y).real() + 16);
  Code::setGlobal(V_checkpoint_section, Code::global(V_section));
  Code::setGlobal(V_onoffblockprev, Code::global(V_onoffblock));
  c.with(obj_watershader, [&] { Code::setGlobal(V_waterlevelprev, c.get(V_target)); });
  game::Play(c, snd_whistle);
  c.set(V_health, 25);
  c.call(F_instance_create, {c.get(V_x).real() + 18, c.get(V_y).real() + 24, obj_spinthump});
}

// Shows as taken again when the saved point lies on this pole in this section.
void zbl_Object_obj_checkpoint_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_checkpoint_Other_4", self, other);
  bool mine = game::AtPoint(c, Code::global(V_checkpoint_x), Code::global(V_checkpoint_y), c.get(V_id));
  Value saved = Code::global(V_checkpoint_section), section = Code::global(V_section);
  bool here = saved.isText() && section.isText() && saved.text() == section.text();
  if (mine && here) c.set(V_sprite_index, spr_flag_zazev);
}

void zbl_Object_obj_checkpoint_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_checkpoint_Draw_0", self, other);
  DrawPole(c, spr_checkpoint);
}

void zbl_Object_obj_goalpost_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goalpost_Create_0", self, other);
  Untouched(c);
}

// Reached: every goal post is taken at once, so the level ends once.
void zbl_Object_obj_goalpost_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goalpost_Collision_0", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_flag_zovivu)) return;
  c.with(obj_goalpost, [&] { c.set(V_sprite_index, spr_flag_zazev); });
  c.call(F_instance_create, {0, 0, obj_levelender});
  Whistle(c);
}

void zbl_Object_obj_goalpost_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goalpost_Draw_0", self, other);
  DrawPole(c, spr_goalpost);
}
