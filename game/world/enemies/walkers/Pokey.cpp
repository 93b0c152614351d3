// The pokey: a column of cactus segments, each linked to the one beneath it; only the bottom one
// walks, the others ride along, and every segment wobbles opposite to its neighbour.
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kNoone;
using game::kWhite;

namespace {

constexpr int kLongestColumn = 4096;  // a chain of links never runs longer than the room is tall

// Whether a segment covers the point (x, y + dy) of this one.
bool SegmentAt(Code& c, double dy) {
  return game::PositionMeets(c, c.get(V_x), c.get(V_y).real() + dy, obj_pokey);
}

// The first segment whose box holds the point 24 pixels below this one's origin.
Value SegmentBelow(Code& c) {
  return game::PointFind(c, c.get(V_x), c.get(V_y).real() + 24, obj_pokey);
}

}  // namespace

void zbl_Object_obj_pokey_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Create_0", self, other);
  game::WalkerContract(c, 1, 40);
  c.set(V_image_speed, 0);
  c.set(V_mebelow, kNoone);
  c.set(V_offset, 0);
  c.set(V_offsetnext, 0);
  c.set(V_offsetdirect, 1);
  c.setAlarm(0, 10);
}

// Once the section is built: link to the segment beneath, or, at the bottom, start walking.
void zbl_Object_obj_pokey_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Other_4", self, other);
  if (SegmentAt(c, 24))
    c.set(V_mebelow, SegmentBelow(c));
  else
    c.setAlarm(10, 2);
}

// Brings back the segments beneath that the view's deactivation switched off.
void zbl_Object_obj_pokey_Step_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Step_1", self, other);
  Value below = c.get(V_mebelow);
  if (Exists(c, below)) return;
  for (int i = 0; i < kLongestColumn && !NumberIs(below, kNoone); ++i) {
    c.call(F_instance_activate_object, {below});
    below = Exists(c, below) ? c.of(below, V_mebelow) : Value(kNoone);
  }
}

void zbl_Object_obj_pokey_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Step_0", self, other);
  c.set(V_image_index, SegmentAt(c, -8) ? 1 : 0);
  Value below = c.get(V_mebelow);
  if (NumberIs(below, kNoone)) {
    if (SegmentAt(c, 24)) {
      c.set(V_mebelow, SegmentBelow(c));
      c.set(V_gravity, 0);
      c.set(V_vspeed, 0);
    } else {
      c.call(F_event_inherited);
    }
  } else if (Exists(c, below)) {
    c.set(V_x, c.of(below, V_x));
    c.set(V_y, c.of(below, V_y).real() - 16);
    c.set(V_direct, c.of(below, V_direct));
  } else {
    // The segment beneath was killed: from now on this is a bottom segment heading for the player.
    c.set(V_mebelow, kNoone);
    bool right = Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= c.get(V_x);
    c.set(V_hspeed, right ? 0.5 : -0.5);
  }
}

// The wobble: one pixel to one side, centre, the other side, centre, ten steps each.
void zbl_Object_obj_pokey_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Alarm_0", self, other);
  Value below = c.get(V_mebelow);
  if (Exists(c, below)) c.set(V_offsetdirect, -c.of(below, V_offsetdirect).real());
  double sense = c.get(V_offsetdirect).real();
  double phase = std::trunc(c.get(V_offsetnext).real());
  if (phase == 0) c.set(V_offset, sense);
  if (phase == 1 || phase == 3) c.set(V_offset, 0);
  if (phase == 2) c.set(V_offset, -sense);
  double next = c.get(V_offsetnext).real() + 1;
  c.set(V_offsetnext, NumberIs(Value(next), 4) ? 0 : next);
  c.setAlarm(0, 10);
}

void zbl_Object_obj_pokey_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Other_11", self, other);
  if (NumberIs(c.get(V_image_index), 1))
    c.script(zbl_Script_scr_make_bodyparts, {c.get(V_id), spr_pokey_parts, 2});
  else
    c.script(zbl_Script_scr_make_bodyparts, {c.get(V_id), spr_pokey_parts, 0, 1, 1, 1});
}

void zbl_Object_obj_pokey_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pokey_Draw_0", self, other);
  double x = c.call(F_round, {c.get(V_x)}).real() + c.get(V_offset).real();
  c.call(F_draw_sprite_ext,
         {c.get(V_sprite_index), c.get(V_image_index), x, c.get(V_y), c.get(V_direct), 1, 0, kWhite, 1});
}
