// The porcupuffer: floats at the height it was placed, chasing the player's x up to 1.5 a step,
// bouncing off walls, enemies and slopes at full speed, and bobs in its drawing.
#include <algorithm>

#include "game/common/Bobbing.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/world/enemies/crawlers/Crawlers.h"

using game::Code;
using game::Value;

namespace {

constexpr double kTop = 1.5, kPull = 0.05;

Value Sign(Code& c, double v) { return c.call(F_sign, {v}); }

// Towards the player's x, facing it; with no player, facing the way it drifts.
void ChaseSideways(Code& c) {
  if (!game::Exists(c, obj_zazev)) {
    double hspeed = c.get(V_hspeed).real();
    if (hspeed != 0) c.set(V_direct, Sign(c, hspeed));
    return;
  }
  Value px = c.of(obj_zazev, V_x), x = c.get(V_x);
  double side = px > x ? 1 : px < x ? -1 : 0;
  if (side == 0) return;
  c.add(V_hspeed, side * kPull);
  c.set(V_direct, side);
}

}  // namespace

void zbl_Object_obj_porchupuffer_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Create_0", self, other);
  game::Contract(c, 1, 2, 60);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0.3);
  game::BobStart(c, 0);
}

void zbl_Object_obj_porchupuffer_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Alarm_0", self, other);
  game::BobOn(c, 0);
}

// A turn by the parent's Step goes off at full speed; the chase then pulls it back.
void zbl_Object_obj_porchupuffer_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Step_0", self, other);
  Value before = c.get(V_hspeed);
  c.set(V_prevhspeed, before);
  c.call(F_event_inherited);
  double hspeed = c.get(V_hspeed).real();
  if (!(Value(hspeed) == before)) c.set(V_hspeed, Sign(c, hspeed).real() * kTop);
  ChaseSideways(c);
  c.set(V_hspeed, std::clamp(c.get(V_hspeed).real(), -kTop, kTop));
}

// In place of falling: turns where a slope meets the bottom corner ahead.
void zbl_Object_obj_porchupuffer_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Other_14", self, other);
  crawlers::TurnAtSlope(c, 0);
}

void zbl_Object_obj_porchupuffer_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Other_11", self, other);
  game::BodyParts(c, spr_porchu_parts, {0, 1, 2});
}

void zbl_Object_obj_porchupuffer_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_porchupuffer_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Draw_0", self, other);
  game::FacingDraw(c, 0, c.get(V_offset).real());
}
