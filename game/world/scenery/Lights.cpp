// Light sources: torch and candle fires, the ghost fire, lamps, and the torch the flamethrower lights.
// Each draws its light into the light manager's darkness (user event 14).
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kFlicker = 0.15;
constexpr double kGhostColour = 12071008;
constexpr double kFade = 0.02;

Value TorchColour(Code& c) { return c.call(F_make_colour_rgb, {192, 120, 48}); }

}  // namespace

void zbl_Object_obj_torchfire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torchfire_Create_0", self, other);
  c.set(V_image_speed, kFlicker);
}

void zbl_Object_obj_torchfire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torchfire_Other_24", self, other);
  game::EmitLight(c, spr_megadark, TorchColour(c));
}

void zbl_Object_obj_ghostfire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostfire_Create_0", self, other);
  c.set(V_image_speed, kFlicker);
}

void zbl_Object_obj_ghostfire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostfire_Other_24", self, other);
  game::EmitLight(c, spr_megadark, kGhostColour);
}

void zbl_Object_obj_lamplight_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lamplight_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_lamp_color, c.call(F_make_colour_rgb, {128, 116, 78}));
}

void zbl_Object_obj_lamplight_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lamplight_Other_24", self, other);
  game::EmitLight(c, spr_megadark, c.get(V_lamp_color));
}

// ---------------------------------------------------------------- the lightable torch

void zbl_Object_obj_torch_lightable_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torch_lightable_Create_0", self, other);
  c.set(V_image_speed, kFlicker);
  c.set(V_image_alpha, 0);
  c.set(V_ready, 0);
}

// In view only: a flamethrower flame starts the lighting, which fades the flame in and then leaves
// a torch fire in its place.
void zbl_Object_obj_torch_lightable_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torch_lightable_Step_0", self, other);
  if (game::OutsideView(c)) return;
  Value ready = c.get(V_ready);
  if (game::NumberIs(ready, 0)) {
    if (game::MeetsHere(c, obj_flamethrower_fire)) c.set(V_ready, 1);
  } else if (game::NumberIs(ready, 1)) {
    c.add(V_image_alpha, kFade);
    if (!game::Above(c.get(V_image_alpha), 0.99)) return;
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_torchfire});
    game::Destroy(c);
  }
}

// The light grows with the flame, from nothing at the cell's centre to full size at its corner.
void zbl_Object_obj_torch_lightable_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torch_lightable_Other_24", self, other);
  double alpha = c.get(V_image_alpha).real();
  double x = c.get(V_x).real() + 8 - 8 * alpha - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() + 8 - 8 * alpha - c.getAt(V_view_yview, 0).real();
  c.call(F_draw_sprite_ext, {spr_megadark, 0, x, y, alpha, alpha, 0, TorchColour(c), 1});
}
