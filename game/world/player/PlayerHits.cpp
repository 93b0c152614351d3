// The player's hits: the health a hit takes, losing the shoe, bleeding and death, and the short
// protection that follows.
#include <cmath>

#include "game/world/player/Player.h"

using game::Code;
using game::NumberIs;
using game::Value;
using namespace player;

namespace {

void LoseShoe(Code& c) {
  c.set(V_stompstyle, 0);
  Play(c, snd_magic);
  c.call(F_instance_create, {c.get(V_x), c.real(V_y) + 16, obj_statuesmoke});
  c.with(obj_raroreshoe, [&] { c.call(F_instance_destroy); });
  Code::setGlobal(V_vuruz, 0);
  c.set(V_visible, 1);
}

void Die(Code& c) {
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_deadzazev});
  c.script(zbl_Script_scr_zazevparts, {c.get(V_id)});
  c.call(F_instance_destroy);
}

void Bleed(Code& c) {
  Play(c, snd_bleed);
  double splashes = std::trunc(c.real(V_damage));
  for (double i = 0; i < splashes; ++i) c.call(F_instance_create, {c.get(V_x), c.real(V_y) + 16, obj_gore});
}

}  // namespace

// A hit of `damage`, unless protected.
void zbl_Object_obj_zazev_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_10", self, other);
  if (!NumberIs(c.get(V_invincible), 0)) return;
  c.userEvent(6);
  double health = c.real(V_health) - c.real(V_damage);
  c.set(V_health, health);
  if (Below(Value(health), 0)) c.set(V_health, 0);
  if (NumberIs(Code::global(V_vuruz), 2)) LoseShoe(c);
  if (NumberIs(c.get(V_health), 0)) {
    Die(c);
  } else {
    Bleed(c);
  }
  c.set(V_damage, 1);
}

// The short protection after a hit or a power-up; star power keeps its own.
void zbl_Object_obj_zazev_Other_16(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_16", self, other);
  if (NumberIs(c.get(V_invincible), -1)) return;
  c.set(V_invincible, 1);
  c.setAlarm(1, 1);
  c.setAlarm(3, 8);
}
