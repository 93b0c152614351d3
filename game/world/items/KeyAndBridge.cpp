// The key that opens a locked door, and the axe that brings its bridge down piece by piece.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr int kFirstPiece = 5, kNextPiece = 3;

}  // namespace

// Only a visible door opens; the key goes with it.
void zbl_Object_obj_key_Collision_279(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_key_Collision_279", self, other);
  if (!game::NumberIs(c.of(game::kOther, V_visible), 1)) return;
  c.userEventOf(game::kOther, 0);
  game::Destroy(c);
}

// Mirrored about the middle of its cell when facing left.
void zbl_Object_obj_key_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_key_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}

void zbl_Object_obj_axe_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_axe_Collision_0", self, other);
  c.userEvent(0);
}

// The ghost reaching the axe ahead of the player pushes the player back and stops.
void zbl_Object_obj_axe_Collision_172(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_axe_Collision_172", self, other);
  if (game::Exists(c, obj_zazev)) {
    c.with(game::kOther, [&] {
      if (!(c.of(obj_zazev, V_x) < c.get(V_x))) return;
      c.setOf(obj_zazev, V_hspeed, -3);
      c.set(V_state, -1);
      c.set(V_hspeed, 0);
      game::Play(c, snd_roar);
    });
  }
  c.userEvent(0);
}

// Taken: the bridge piece nearest to it goes first.
void zbl_Object_obj_axe_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_axe_Other_10", self, other);
  game::Play(c, snd_thwomp);
  game::Smoke(c);
  c.with(c.call(F_instance_nearest, {c.get(V_x), c.get(V_y), obj_bridge}), [&] { c.setAlarm(0, kFirstPiece); });
  game::Destroy(c);
}

// A piece goes and arms its left neighbour; a gap stops the collapse.
void zbl_Object_obj_bridge_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bridge_Alarm_0", self, other);
  game::Play(c, snd_break);
  Value left = game::PointFind(c, c.get(V_x).real() - 8, c.get(V_y).real() + 2, obj_bridge);
  c.with(left, [&] { c.setAlarm(0, kNextPiece); });
  game::Smoke(c);
  game::Destroy(c);
}
