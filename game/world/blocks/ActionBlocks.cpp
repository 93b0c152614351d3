// Blocks whose bump does something else than give an item: the message, code, POW, on/off and
// water-level blocks, the POW block's wave and the platforms the on/off state switches.
#include "game/common/Enemy.h"
#include "game/world/blocks/Blocks.h"

using blocks::Play;
using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// Steps between two looks for an open message box.
constexpr double kBoxPoll = 2;

// Returns the new solid's id, so that a caller which must remove the solid later can store it.
Value SolidHere(Code& c) { return c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid}); }

// The end of the bump, ready for the next one.
void EndBump(Code& c) {
  blocks::PutBack(c);
  c.set(V_ready, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Message block: opens a box with its text, and waits for every box to close.

void zbl_Object_obj_messageblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messageblock_Create_0", self, other);
  c.set(V_varmsg, "No message has been set. Please give me a text modifier!");
  blocks::AtRest(c, 0);
}

void zbl_Object_obj_messageblock_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messageblock_Other_10", self, other);
  c.set(V_image_index, 1);
}

// Its own extra action: none.
void zbl_Object_obj_messageblock_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messageblock_Other_25", self, other);
}

// The box opens only while a player exists. Without one, the first poll two steps later normally
// finds no box and the block resets. ready is left alone here, so the block takes no new bump
// while a box is open.
void zbl_Object_obj_messageblock_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messageblock_Alarm_1", self, other);
  blocks::PutBack(c);
  // instance_create runs the box's Create event before it returns, so msg is filled in only after
  // that event.
  if (game::Exists(c, obj_zazev)) c.setOf(c.call(F_instance_create, {0, 0, obj_messagebox}), V_msg, c.get(V_varmsg));
  c.set(V_image_speed, 0.15);
  c.setAlarm(2, kBoxPoll);
}

// Polls for a box of any origin, not just the one this block opened, and rearms itself until none
// is left.
void zbl_Object_obj_messageblock_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messageblock_Alarm_2", self, other);
  if (game::Exists(c, obj_messagebox)) {
    c.setAlarm(2, kBoxPoll);
    return;
  }
  c.set(V_ready, 0);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

// ---------------------------------------------------------------------------------------------
// Code block: a digit that every finished bump advances.

void zbl_Object_obj_block_code_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_code_Create_0", self, other);
  c.set(V_digit, 0);
  c.set(V_number, 0);
  blocks::AtRest(c, 0);
}

void zbl_Object_obj_block_code_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_code_Alarm_1", self, other);
  EndBump(c);
  Play(c, snd_move);
  double next = c.get(V_number).real() + 1;
  // Wraps within 0 to 9: after 9, next is 10 and the number returns to 0.
  c.set(V_number, Value(next) > Value(9) ? 0 : next);
}

void zbl_Object_obj_block_code_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_code_Draw_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_draw_sprite, {c.get(V_sprite_index), 0, x, y});
  c.call(F_draw_sprite, {spr_numbers, c.get(V_number), x + 4, y + 4});
}

// ---------------------------------------------------------------------------------------------
// POW block and its wave over the whole view.

void zbl_Object_obj_block_pow_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_pow_Create_0", self, other);
  blocks::AtRest(c, 0.15);
}

// The wave is placed at the top left corner of view 0 as it stands at the moment of the bump.
void zbl_Object_obj_block_pow_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_pow_Other_10", self, other);
  Play(c, snd_thwomp);
  c.call(F_instance_create, {c.getAt(V_view_xview, 0), c.getAt(V_view_yview, 0), obj_powkiller});
}

void zbl_Object_obj_powkiller_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powkiller_Create_0", self, other);
  c.set(V_image_speed, 0.5);
  c.set(V_hitpoint, 0);
  // Scaling by a sixteenth of the view counts on a 16-pixel sprite: a view 320 wide gives a scale
  // of 20.
  c.set(V_image_xscale, c.getAt(V_view_wview, 0).real() / 16);
  c.set(V_image_yscale, c.getAt(V_view_hview, 0).real() / 16);
}

// Runs for each step of overlap. The user event takes no arguments, so the damage is stored on the
// struck instance first; inside the with-block, c writes to that instance and not to the wave.
void zbl_Object_obj_powkiller_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powkiller_Collision_290", self, other);
  if (!(c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness))) return;
  c.with(game::kOther, [&] {
    c.set(V_damage, 500);
    c.userEvent(0);
  });
}

// The animation's end removes the wave, which would otherwise go on striking whatever it overlaps.
void zbl_Object_obj_powkiller_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powkiller_Other_7", self, other);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// On/off block and platform: each finished bump flips the level-wide state.

void zbl_Object_obj_onoffblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_onoffblock_Create_0", self, other);
  blocks::AtRest(c, 0);
  // The frame comes from the global, so a block created after a flip still shows the current
  // state.
  c.set(V_image_index, Code::global(V_onoffblock));
}

// State 0 becomes 1 and anything else becomes 0. The state doubles as the frame of every on/off
// block and as the number of the user event sent to the platforms: 0 makes them solid, 1 takes the
// solid away.
void zbl_Object_obj_onoffblock_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_onoffblock_Alarm_1", self, other);
  blocks::PutBack(c);
  Play(c, snd_magic);
  int state = NumberIs(Code::global(V_onoffblock), 0) ? 1 : 0;
  Code::setGlobal(V_onoffblock, state);
  c.with(obj_onoffblock, [&] { c.set(V_image_index, state); });
  c.userEventOf(obj_onoffplatform, state);
  c.set(V_ready, 0);
}

namespace {

// Call it only while the platform has no solid: a second call would overwrite mysolid and leave
// the first solid with nothing to remove it.
void PlatformSolid(Code& c) {
  c.set(V_mysolid, SolidHere(c));
  c.set(V_image_index, 0);
}

}  // namespace

void zbl_Object_obj_onoffplatform_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_onoffplatform_Create_0", self, other);
  c.set(V_image_speed, 0);
  if (NumberIs(Code::global(V_onoffblock), 0)) {
    PlatformSolid(c);
  } else {
    // mysolid stays unset on this path. The on/off block sends user event 1, which reads it, only
    // on a flip from 0, and by then a solid has been made.
    c.set(V_image_index, 1);
  }
}

void zbl_Object_obj_onoffplatform_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_onoffplatform_Other_10", self, other);
  PlatformSolid(c);
}

void zbl_Object_obj_onoffplatform_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_onoffplatform_Other_11", self, other);
  // The with-block makes the solid the one destroyed, not the platform.
  c.with(c.get(V_mysolid), [&] { c.call(F_instance_destroy); });
  c.set(V_image_index, 1);
}

// ---------------------------------------------------------------------------------------------
// Water-level block: sends resting water to its own height.

// The block parent's start: at rest on a solid of its own cell.
void zbl_Object_obj_waterlevelblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_waterlevelblock_Create_0", self, other);
  c.set(V_ready, 0);
  c.set(V_mysolid, SolidHere(c));
}

void zbl_Object_obj_waterlevelblock_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_waterlevelblock_Alarm_1", self, other);
  EndBump(c);
  Play(c, snd_magic);
  // Worked out before the with-block, where V_y would be the water's own. A block at y 160 sends
  // the water to 161.
  double target = c.get(V_y).real() + 1;
  c.with(obj_watershader, [&] {
    // Water already moving keeps its target; the return skips only that instance, and the others
    // are still visited.
    if (!NumberIs(c.get(V_moving), 0)) return;
    c.set(V_target, target);
    c.set(V_moving, 1);
    c.setAlarm(0, 1);
  });
}
