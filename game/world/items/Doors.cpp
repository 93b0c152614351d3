// Doors: entering with Up, the exit 55 steps later (another section, a marker or the same door),
// locked, hidden, boarded and death doors.
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/world/items/Warps.h"

using game::Code;
using game::Value;

namespace {

constexpr int32_t kOpening = 55;  // steps from Up to the exit
constexpr double kOpenSpeed = 0.15;
constexpr double kInsideFrames = 4;  // the doorway shows behind the first frames of the opening

using game::Play;

void DestroyAll(Code& c, int32_t object) {
  c.with(object, [&] { c.call(F_instance_destroy); });
}

// Up at a door the player stands in: the player walks in and the exit follows.
void Enter(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (!game::MeetsAt(c, x, y, obj_zazev)) return;
  if (game::NumberIs(c.of(obj_zazev, V_state), 2)) return;
  if (!game::NumberIs(c.get(V_visible), 1)) return;
  Play(c, snd_door);
  c.set(V_image_speed, kOpenSpeed);
  c.call(F_instance_create, {x + 8, y - 16, obj_doorzazev});
  DestroyAll(c, obj_zazev);
  c.setAlarm(0, kOpening);
}

// A warp room on the door changes the section; else the player comes out at the warp marker on
// the door, or out of the door itself, with what it carried.
void Exit(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  Value warp = c.call(F_instance_place, {x, y, obj_warproom});
  c.set(V_mywarp, warp);
  if (warp > Value(0.5)) {
    c.with(warp, [&] { game::StartSectionChange(c, game::kArriveByDoor); });
    return;
  }
  Value marker = c.call(F_instance_place, {x, y, obj_postchange});
  c.set(V_mywarp, marker);
  if (marker > Value(0.5))
    c.call(F_instance_create, {c.of(marker, V_postx).real() + 8, c.of(marker, V_posty), obj_zazev});
  else
    c.call(F_instance_create, {x + 8, y - 16, obj_zazev});
  if (Exists(c, obj_doorzazev)) c.setOf(obj_zazev, V_holding, c.of(obj_doorzazev, V_holding));
  c.with(obj_levelmanager, [&] {
    c.set(V_barrier, 1);
    c.setAlarm(6, 2);
  });
  DestroyAll(c, obj_doorzazev);
  c.userEventOf(obj_persistent, 0);
}

void DrawFrame(Code& c, const Value& sprite, const Value& frame, double dy = 0) {
  c.call(F_draw_sprite, {sprite, frame, c.get(V_x), c.get(V_y).real() + dy});
}

// A locked door gives way to the door it hides, with a sound and a puff of smoke; gives the new door.
Value Unlock(Code& c, int32_t door) {
  Value made = c.call(F_instance_create, {c.get(V_x), c.get(V_y), door});
  Play(c, snd_chest);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
  c.call(F_instance_destroy);
  return made;
}

}  // namespace

void zbl_Object_obj_door_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_Create_0", self, other);
  c.set(V_image_speed, 0);
}

void zbl_Object_obj_door_KeyPress_38(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_KeyPress_38", self, other);
  Enter(c);
}

void zbl_Object_obj_door_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_Alarm_0", self, other);
  Exit(c);
}

void zbl_Object_obj_door_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_Other_7", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_door_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_Draw_0", self, other);
  if (c.get(V_image_index) < Value(kInsideFrames)) DrawFrame(c, spr_door_inside, 0);
  DrawFrame(c, c.get(V_sprite_index), c.get(V_image_index));
}

// Unlocked by a key.
void zbl_Object_obj_door_locked_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_locked_Other_10", self, other);
  Unlock(c, obj_door);
}

void zbl_Object_obj_door_locked_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_locked_Draw_0", self, other);
  DrawFrame(c, c.get(V_sprite_index), 0);
  DrawFrame(c, spr_door_lock, 0, -4);
}

// The player walking in shows only while the hidden door does.
void zbl_Object_obj_door_hidden_Collision_301(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_hidden_Collision_301", self, other);
  c.setOf(game::kOther, V_visible, c.get(V_visible));
}

void zbl_Object_obj_door_hidden_locked_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_hidden_locked_Other_10", self, other);
  c.setOf(Unlock(c, obj_door_hidden), V_visible, 1);
}

// Only an explosion itself (not a child of it) breaks the boards.
void zbl_Object_obj_door_bomb_Collision_381(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_bomb_Collision_381", self, other);
  if (!game::NumberIs(c.of(game::kOther, V_object_index), obj_explosion)) return;
  Play(c, snd_break);
  for (double direction : {45, 60, 120, 135}) {
    Value shard = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_shard});
    c.setOf(shard, V_direction, direction);
  }
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_door});
  c.call(F_instance_destroy);
}

void zbl_Object_obj_door_bomb_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_bomb_Draw_0", self, other);
  DrawFrame(c, c.get(V_sprite_index), 0);
  DrawFrame(c, spr_door_boards, 0);
}

// The code check: every code block must show its digit, or the player dies at the door.
void zbl_Object_obj_door_death_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_door_death_Alarm_0", self, other);
  bool wrong = false;
  c.with(obj_block_code, [&] { wrong = wrong || !(c.get(V_digit) == c.get(V_number)); });
  c.set(V_wrong, wrong ? 1 : 0);
  if (!wrong) {
    Exit(c);
    return;
  }
  c.set(V_depth, 3);
  Play(c, snd_laugh);
  Play(c, snd_laugh);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_instance_create, {x + 8, y - 16, obj_deadzazev});
  c.script(zbl_Script_scr_zazevparts, {c.get(V_id)});
  DestroyAll(c, obj_doorzazev);
}
