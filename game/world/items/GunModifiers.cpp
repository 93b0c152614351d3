// Gun and message modifiers in play: a carrier on its cell for three steps hands its gun to the
// war bro, spawner or boss it touches, or its text to a message block, and is gone.
#include "game/common/Actions.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kGunModifierLifetime = 3;

// The touched enemy's gun is the carrier's.
void GiveGun(Code& c) {
  c.setOf(game::kOther, V_gun, c.get(V_modify));
  game::Destroy(c);
}

// The boss's slot for a gun placed lower than its start row (0), on it (1) or higher (2).
int32_t BossSlot(const Value& bossStart, const Value& modifierY) {
  if (bossStart < modifierY) return 0;
  if (bossStart == modifierY) return 1;
  return 2;
}

}  // namespace

void zbl_Object_obj_cc_gun_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_gun_Create_0", self, other);
  c.setAlarm(0, kGunModifierLifetime);
}

void zbl_Object_obj_cc_gun_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_gun_Alarm_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_cc_gun_Collision_165(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_gun_Collision_165", self, other);
  GiveGun(c);
}

void zbl_Object_obj_cc_gun_Collision_254(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_gun_Collision_254", self, other);
  GiveGun(c);
}

void zbl_Object_obj_cc_gun_Collision_168(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_gun_Collision_168", self, other);
  int32_t slot = BossSlot(c.of(game::kOther, V_ystart), c.get(V_y));
  Value gun = c.get(V_modify);
  c.with(game::kOther, [&] { c.setAt(V_gun, slot, gun); });
  game::Destroy(c);
}

void zbl_Object_obj_cc_message_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_message_Create_0", self, other);
  c.setAlarm(0, kGunModifierLifetime);
}

void zbl_Object_obj_cc_message_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_message_Alarm_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_cc_message_Collision_63(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_message_Collision_63", self, other);
  c.setOf(game::kOther, V_varmsg, c.get(V_cc_text));
  game::Destroy(c);
}
