// The dead player: blood splashes, then the play's state cleared and the section restarted at the checkpoint.
#include "game/common/Health.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kFullHealth;
using game::kNoone;

namespace {

constexpr int32_t kSplashes = 8;
constexpr int32_t kSplashGap = 7;
constexpr int32_t kRestartDelay = 200;

}  // namespace

void zbl_Object_obj_deadzazev_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_deadzazev_Create_0", self, other);
  Code::setGlobal(V_died, 1);
  c.set(V_health, 0);
  c.setAlarm(0, 1);
  c.setAlarm(1, kRestartDelay);
  game::Play(c, snd_die);
  c.set(V_i, kSplashes);
}

// One blood splash; the next comes after a short gap until all eight are out.
void zbl_Object_obj_deadzazev_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_deadzazev_Alarm_0", self, other);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y).real() + 16, obj_gore});
  c.add(V_i, -1);
  if (c.get(V_i) > Value(0)) c.setAlarm(0, kSplashGap);
}

// The restart: nothing of the play survives but the checkpoint.
void zbl_Object_obj_deadzazev_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_deadzazev_Alarm_1", self, other);
  Code::setGlobal(V_zazevstart, 0);
  Code::setGlobal(V_carrieditem, kNoone);
  Code::setGlobal(V_carriedsprite, kNoone);
  Code::setGlobal(V_shallihold, 0);
  Code::setGlobal(V_pswitch, 0);
  Code::setGlobal(V_star, 0);
  Code::setGlobal(V_onoffblock, Code::global(V_onoffblockprev));
  Code::setGlobal(V_vuruz, 0);
  Code::setGlobal(V_postchange, -1);
  c.set(V_health, kFullHealth);
  Code::setGlobal(V_ammo, 0);
  Code::setGlobal(V_clear, 0);
  Code::setGlobal(V_section, Code::global(V_checkpoint_section));
  c.call(F_room_restart);
}
