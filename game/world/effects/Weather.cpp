// Ambient effects: rain drops, the lightning sheet's flash and the air bubbles of a swimmer.
#include <algorithm>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kFlashStep = 64;
constexpr double kPathContinue = 2;

}  // namespace

void zbl_Object_obj_rain_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rain_Create_0", self, other);
  c.set(V_image_alpha, 0.7);
  c.set(V_direction, 225);
  c.set(V_speed, c.call(F_random, {1}).real() + 3);
}

// Gone below the room, never beside it.
void zbl_Object_obj_rain_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rain_Step_0", self, other);
  if (c.get(V_y) > c.get(V_room_height)) game::Destroy(c);
}

void zbl_Object_obj_lightningsheet_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightningsheet_Create_0", self, other);
  c.set(V_fade, 0);
  c.set(V_ready, 0);
}

// Brightens by 64 a step past 255, then dims back to nothing.
void zbl_Object_obj_lightningsheet_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightningsheet_Step_0", self, other);
  if (game::Above(c.get(V_fade), 255)) c.set(V_ready, 1);
  if (game::NumberIs(c.get(V_ready), 0)) {
    c.add(V_fade, kFlashStep);
    return;
  }
  c.add(V_fade, -kFlashStep);
  if (game::Below(c.get(V_fade), 1)) game::Destroy(c);
}

// The flash over the whole view, never brighter than white.
void zbl_Object_obj_lightningsheet_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightningsheet_Other_24", self, other);
  double grey = std::min(c.get(V_fade).real(), 255.0);
  game::DrawColour(c, grey, grey, grey);
  c.call(F_draw_rectangle, {0, 0, c.getAt(V_view_wview, 0), c.getAt(V_view_hview, 0), false});
  c.call(F_draw_set_colour, {16777215});
}

// Wiggles up along the bubble path, over and over.
void zbl_Object_obj_bubble_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_Create_0", self, other);
  c.set(V_image_alpha, 0.8);
  c.call(F_path_start, {pth_bubbles, 1, kPathContinue, false});
}

// Only in water and out of solids.
void zbl_Object_obj_bubble_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_Step_0", self, other);
  Value x = c.get(V_x), y = c.get(V_y);
  bool wet = game::MeetsAt(c, x, y, obj_swim);
  if (!wet || game::MeetsAt(c, x, y, obj_solid)) game::Destroy(c);
}
