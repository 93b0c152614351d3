// The zoda pipes: a spawner that lets a walker out every 128 steps, a despawner that swallows
// zodas and power-ups, and a masher that throws gore while in view. Each walls itself with solids.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr int kRhythm = 128, kKeepParts = 256;
constexpr double kLine = 0.0625;  // one pixel of a 16-pixel solid

void Wall(Code& c, const Value& x, const Value& y, double xscale, double yscale) {
  Value solid = c.call(F_instance_create, {x, y, obj_solid});
  c.setOf(solid, V_image_xscale, xscale);
  c.setOf(solid, V_image_yscale, yscale);
}

// Swallows the walker once it is inside the mouth.
void Swallow(Code& c) {
  double mouth = c.get(V_x).real() + 16;
  c.with(game::kOther, [&] {
    if (c.get(V_x) < Value(mouth)) game::Destroy(c);
  });
}

}  // namespace

void zbl_Object_obj_morvel_spawner_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_morvel_spawner_Create_0", self, other);
  c.set(V_obj, obj_zoda);
  c.setAlarm(0, kRhythm);
  c.set(V_image_speed, 0);
  Wall(c, c.get(V_x).real() + 24, c.get(V_y), 0.5, 2);
}

// A walker out of the pipe, walking left; a morvel in one of its looks.
void zbl_Object_obj_morvel_spawner_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_morvel_spawner_Alarm_0", self, other);
  Value object = c.get(V_obj);
  Value walker = c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y).real() + 16, object});
  c.with(walker, [&] {
    if (game::NumberIs(object, obj_mushroom)) c.set(V_image_index, c.call(F_choose, {0, 1, 2, 3}));
    c.set(V_hspeed, -1);
  });
  c.setAlarm(0, kRhythm);
}

void zbl_Object_obj_morvel_despawner_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_morvel_despawner_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 1);
  Wall(c, c.get(V_x), c.get(V_y), 0.5, 2);
}

void zbl_Object_obj_morvel_despawner_Collision_359(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_morvel_despawner_Collision_359", self, other);
  Swallow(c);
}

void zbl_Object_obj_morvel_despawner_Collision_289(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_morvel_despawner_Collision_289", self, other);
  Swallow(c);
}

void zbl_Object_obj_zoda_masher_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zoda_masher_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 2);
  Value y = c.get(V_y);
  Wall(c, c.get(V_x), y, 1, kLine);
  Wall(c, c.get(V_bbox_left), y, kLine, 2);
  Wall(c, c.get(V_bbox_right), y, kLine, 2);
  c.setAlarm(0, kRhythm);
}

// Gore only in view; the rhythm goes on either way.
void zbl_Object_obj_zoda_masher_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zoda_masher_Alarm_0", self, other);
  if (!game::OutsideView(c)) {
    game::Play(c, snd_bleed);
    game::BodyParts(c, spr_organs, {0, 1, 2, 3, 4, 4});
  }
  c.setAlarm(0, kRhythm);
}

// Body parts on the masher do not fade.
void zbl_Object_obj_zoda_masher_Collision_380(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zoda_masher_Collision_380", self, other);
  c.with(game::kOther, [&] { c.setAlarm(1, kKeepParts); });
}
