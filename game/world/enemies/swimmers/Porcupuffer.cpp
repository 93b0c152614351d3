// The porcupuffer: floats at the height it was placed, chasing the player's x up to 1.5 a step,
// bouncing off walls, enemies and slopes at full speed, and bobs in its drawing.
#include "game/common/Bobbing.h"
#include "game/common/Chase.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/world/enemies/swimmers/Swimmers.h"

using game::Code;
using game::Value;

namespace {

constexpr double kTop = 1.5, kPull = 0.05;
constexpr game::Chaser kChase{kPull, kTop, true};

// With no player to chase, it faces the way it drifts; a speed within the game's tolerance of 0
// leaves its facing.
void FaceDrift(Code& c) {
  Value hspeed = c.get(V_hspeed);
  if (!game::NumberIs(hspeed, 0)) c.set(V_direct, c.call(F_sign, {hspeed}));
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
  game::StepAndRebound(c, kTop);
  if (game::ChaseAcross(c, kChase)) return;
  FaceDrift(c);
  c.set(V_hspeed, game::HeldWithin(c.get(V_hspeed).real(), kTop));
}

// In place of falling: turns where a slope meets the bottom corner ahead.
void zbl_Object_obj_porchupuffer_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_porchupuffer_Other_14", self, other);
  swimmers::TurnAtSlope(c, 0);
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
