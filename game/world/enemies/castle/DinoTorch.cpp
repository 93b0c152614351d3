// The dino torch: walks, and every so often stands still to breathe fire for 100 steps through a
// flame emitter on its head, forwards when the player is on its facing side, else upwards.
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kTorchRestSteps = 200, kBreathSteps = 100;
constexpr double kNear = 32;  // a player within this much to either side holds the breath

// The emitter's place: 2 pixels above the top-left corner.
double HeadX(Code& c) { return c.get(V_x).real() - 8; }
double HeadY(Code& c) { return c.get(V_y).real() - 2; }

// Standing, with the player farther than kNear to the side.
bool Breathes(Code& c) {
  if (!game::NumberIs(c.get(V_gravity), 0) || !game::Exists(c, obj_zazev)) return false;
  double x = c.get(V_x).real();
  Value px = c.of(obj_zazev, V_x);
  return px < Value(x - kNear) || px > Value(x + kNear);
}

void DestroyFlames(Code& c) {
  Value flames = c.get(V_myflames);
  if (game::Exists(c, flames)) c.with(flames, [&] { game::Destroy(c); });
}

// Flames forwards while the player is on the side it faces, else upwards.
void AimFlames(Code& c, const Value& flames) {
  double direct = game::NumberIs(c.get(V_direct), 1) ? 1 : -1;
  Value px = c.of(obj_zazev, V_x), x = c.get(V_x);
  bool ahead = direct > 0 ? px > x : px < x;
  c.set(V_image_index, ahead ? 1 : 0);
  if (ahead) c.setOf(flames, V_direct, direct);
}

}  // namespace

void zbl_Object_obj_dinotorch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Create_0", self, other);
  game::StrollerContract(c, 0, 60);
  c.set(V_myflames, game::kNoone);
  c.setAlarm(0, kTorchRestSteps);
}

void zbl_Object_obj_dinotorch_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Destroy_0", self, other);
  DestroyFlames(c);
}

// A breath when it can, else another try next step.
void zbl_Object_obj_dinotorch_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Alarm_0", self, other);
  if (!Breathes(c)) return c.setAlarm(0, 1);
  c.set(V_sprite_index, spr_dinotorch_blow);
  c.set(V_image_speed, 0);
  c.set(V_hspeed, 0);
  Value flames = c.call(F_instance_create, {HeadX(c), HeadY(c), obj_dinoflames});
  c.set(V_myflames, flames);
  AimFlames(c, flames);
  c.setAlarm(1, kBreathSteps);
}

// The end of the breath: it walks on the way it faces.
void zbl_Object_obj_dinotorch_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Alarm_1", self, other);
  c.set(V_hspeed, c.get(V_direct).real() / 2);
  c.set(V_sprite_index, spr_dinotorch);
  c.set(V_image_speed, 0.15);
  DestroyFlames(c);
  c.setAlarm(0, kTorchRestSteps);
}

// The emitter stays on its head.
void zbl_Object_obj_dinotorch_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Step_2", self, other);
  Value flames = c.get(V_myflames);
  if (!game::Exists(c, flames)) return;
  c.setOf(flames, V_x, HeadX(c));
  c.setOf(flames, V_y, HeadY(c));
}

void zbl_Object_obj_dinotorch_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Other_11", self, other);
  game::BodyParts(c, spr_dinotorch_parts, {0, 1});
}

void zbl_Object_obj_dinotorch_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinotorch_Draw_0", self, other);
  game::FacingDraw(c);
}
