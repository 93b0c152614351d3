// The player's look: its mask, sprite, animation and skid sound after each step, the kick pose and
// its drawing.
#include <cmath>

#include "game/common/Sound.h"
#include "game/world/player/Player.h"

using game::Code;
using game::NumberIs;
using game::Value;
using namespace player;

namespace {

using SpriteScript = GeneratedScriptFn;

Value SpriteOf(Code& c, SpriteScript script) { return c.script(script); }

void Show(Code& c, SpriteScript script) { c.set(V_sprite_index, SpriteOf(c, script)); }

// The level manager's run meter is charged (6 or more); false where there is none.
bool MeterCharged(Code& c) {
  if (!c.call(F_instance_exists, {obj_levelmanager}).truth()) return false;
  return Ge(c.of(obj_levelmanager, V_pmeter), 6);
}

void Still(Code& c) {
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0.99);
}

void WalkSpeed(Code& c) { c.set(V_image_speed, std::abs(c.real(V_hspeed)) / 10); }

// Starts the looping skid sound once per skid.
void StartSkid(Code& c) {
  if (!NumberIs(c.get(V_skidnow), 0)) return;
  c.set(V_skidnow, 1);
  game::PlayLooping(c, snd_skid, 1);
}

void EmptyHanded(Code& c) {
  Value state = c.get(V_state);
  if (NumberIs(state, 0)) {
    Still(c);
    Show(c, zbl_Script_scr_zazevwalk);
  } else if (NumberIs(state, 1)) {
    WalkSpeed(c);
    Value direct = c.get(V_direct), hspeed = c.get(V_hspeed);
    if ((NumberIs(direct, 1) && Below(hspeed, -0.001)) || (NumberIs(direct, -1) && Above(hspeed, 0.001))) {
      Show(c, zbl_Script_scr_zazevskid);
      StartSkid(c);
    } else {
      Show(c, MeterCharged(c) ? zbl_Script_scr_zazevrun : zbl_Script_scr_zazevwalk);
    }
  } else if (NumberIs(state, 2)) {
    if (NumberIs(c.get(V_isswim), 1)) {
      Show(c, zbl_Script_scr_zazevswim);
      c.set(V_image_speed, 0);
      c.set(V_image_index, Below(c.get(V_vspeed), 0) ? 1 : 0);
    } else {
      Show(c, MeterCharged(c) ? zbl_Script_scr_zazevrunjump : zbl_Script_scr_zazevjump);
    }
  }
}

void Carrying(Code& c) {
  Value state = c.get(V_state);
  if (NumberIs(state, 0)) Still(c);
  if (NumberIs(state, 1)) WalkSpeed(c);
  if (NumberIs(state, 2)) {
    c.set(V_image_speed, 0);
    c.set(V_image_index, 2);
  }
  Show(c, zbl_Script_scr_zazevhold);
}

void StandingLook(Code& c) {
  c.set(V_mask_index, spr_bigmask);
  if (NumberIs(c.get(V_holding), 0)) {
    EmptyHanded(c);
  } else {
    Carrying(c);
  }
  Value state = c.get(V_state);
  if (NumberIs(state, 3)) {
    c.set(V_image_speed, NumberIs(c.get(V_speed), 0) ? 0 : 0.15);
    Show(c, zbl_Script_scr_zazevclimb);
  } else if (NumberIs(state, 4)) {
    Show(c, zbl_Script_scr_zazevskid);
    StartSkid(c);
  }
  if (NumberIs(c.get(V_iamkicking), 1)) Show(c, zbl_Script_scr_zazevkick);
}

}  // namespace

// The mask, sprite and animation for what the player does now, and the skid sound while it skids.
void zbl_Object_obj_zazev_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Step_2", self, other);
  Value duck = c.get(V_isduck);
  if (NumberIs(duck, 0)) {
    StandingLook(c);
  } else if (NumberIs(duck, 1)) {
    c.set(V_mask_index, spr_smallmask);
    Show(c, zbl_Script_scr_zazevduck);
  }
  Value skid = SpriteOf(c, zbl_Script_scr_zazevskid);
  if (!(c.get(V_sprite_index) == skid) && NumberIs(c.get(V_skidnow), 1)) {
    game::StopSound(c, snd_skid);
    c.set(V_skidnow, 0);
  }
}

// The kick pose, for 10 steps from the last kick.
void zbl_Object_obj_zazev_Other_17(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_17", self, other);
  c.set(V_iamkicking, 1);
  c.setAlarm(6, 10);
}

// Mirrored to the facing, at a whole-pixel x, inverted while star power flashes.
void zbl_Object_obj_zazev_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Draw_0", self, other);
  if (NumberIs(c.get(V_isflashing), 1)) c.call(F_shader_set, {sha_invert});
  double x = std::nearbyint(c.real(V_x));
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), x, c.get(V_y), c.get(V_direct), 1, 0,
                             16777215, c.get(V_image_alpha)});
  if (NumberIs(c.get(V_isflashing), 1)) c.call(F_shader_reset);
}
