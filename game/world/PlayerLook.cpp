// The player's look: its mask, sprite, animation and skid sound after each step, the kick pose and
// its drawing.
#include <cmath>

#include "game/world/Player.h"

using game::Code;
using game::Value;
using namespace player;

void zbl_Object_obj_zazev_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Step_2", self, other);
  Value duck = c.get(V_isduck);
  if (Is(duck, 0)) {
    c.set(V_mask_index, spr_bigmask);
  } else if (Is(duck, 1)) {
    c.set(V_mask_index, spr_smallmask);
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
  if (Is(c.get(V_isflashing), 1)) c.call(F_shader_set, {sha_invert});
  double x = std::nearbyint(Num(c, V_x));
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), x, c.get(V_y), c.get(V_direct), 1, 0,
                             16777215, c.get(V_image_alpha)});
  if (Is(c.get(V_isflashing), 1)) c.call(F_shader_reset);
}
