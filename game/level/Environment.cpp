// The light manager (darkness and lights), the storm maker (rain and lightning) and the background animator.
#include <vector>

#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kWhite;

namespace {

constexpr double kSurfaceW = 384, kSurfaceH = 216;
constexpr double kHalfLight = 0x808080;
constexpr int32_t kBlendNormal = 0, kBlendSubtract = 3;
constexpr int32_t kLightEvent = 14;

bool SurfaceExists(Code& c, int32_t surfaceVar) { return c.call(F_surface_exists, {c.get(surfaceVar)}).truth(); }

// The frames of an animated background, by the background the room starts with.
struct Animation {
  int32_t first;
  std::vector<int32_t> frames;
};
const Animation kAnimations[] = {
    {bg_ice_0, {bg_ice_0, bg_ice_1, bg_ice_2, bg_ice_3, bg_ice_4, bg_ice_5}},
    {bg_leaves_0, {bg_leaves_0, bg_leaves_1, bg_leaves_2}},
    {bg_leaves_red_0, {bg_leaves_red_0, bg_leaves_red_1, bg_leaves_red_2}},
};

}  // namespace

void zbl_Object_obj_lightmanager_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightmanager_Create_0", self, other);
  c.set(V_ambientlight, kHalfLight);
  c.set(V_lightsurf, c.call(F_surface_create, {kSurfaceW, kSurfaceH}));
}

// Darkens the view to the ambient light, brighter where the lights drew into the light surface.
void zbl_Object_obj_lightmanager_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightmanager_Draw_0", self, other);
  if (!SurfaceExists(c, V_lightsurf)) c.set(V_lightsurf, c.call(F_surface_create, {kSurfaceW, kSurfaceH}));
  c.call(F_surface_set_target, {c.get(V_lightsurf)});
  c.call(F_draw_clear, {kWhite - c.get(V_ambientlight).real()});
  c.call(F_draw_set_blend_mode, {kBlendSubtract});
  c.userEventOf(game::kAll, kLightEvent);
  c.call(F_surface_reset_target);
  c.call(F_draw_surface, {c.get(V_lightsurf), c.getAt(V_view_xview, 0), c.getAt(V_view_yview, 0)});
  c.call(F_draw_set_blend_mode, {kBlendNormal});
}

void zbl_Object_obj_lightmanager_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lightmanager_Other_5", self, other);
  if (SurfaceExists(c, V_lightsurf)) c.call(F_surface_free, {c.get(V_lightsurf)});
}

void zbl_Object_obj_stormmaker_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stormmaker_Create_0", self, other);
  c.setAlarm(0, 100 + c.call(F_random, {60}).real());
  c.setAlarm(1, 2);
}

// Lightning and thunder, again in 130 to 250 steps.
void zbl_Object_obj_stormmaker_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stormmaker_Alarm_0", self, other);
  c.call(F_instance_create, {0, 0, obj_lightningsheet});
  game::Play(c, snd_thunder);
  c.setAlarm(0, 130 + c.call(F_random, {120}).real());
}

void zbl_Object_obj_stormmaker_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stormmaker_Alarm_1", self, other);
  game::PlayLooping(c, snd_rain, 1);
}

// Two drops a step, from the view's left edge to 480 pixels past its right edge, just above it.
void zbl_Object_obj_stormmaker_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stormmaker_Step_0", self, other);
  for (int i = 0; i < 2; ++i) {
    double left = c.getAt(V_view_xview, 0).real(), width = c.getAt(V_view_wview, 0).real();
    double x = left + c.call(F_random, {width + 480}).real();
    c.call(F_instance_create, {x, c.getAt(V_view_yview, 0).real() - 8, obj_rain});
  }
}

void zbl_Object_obj_stormmaker_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stormmaker_Other_5", self, other);
  game::StopSound(c, snd_rain);
}

void zbl_Object_obj_bganimator_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bganimator_Create_0", self, other);
  c.set(V_numb, 0);
  c.setAlarm(0, 1);
}

// Picks the frames once the room's background has been set.
void zbl_Object_obj_bganimator_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bganimator_Alarm_0", self, other);
  Value background = c.getAt(V_background_index, 0);
  for (const Animation& a : kAnimations) {
    if (!game::NumberIs(background, a.first)) continue;
    for (size_t i = 0; i < a.frames.size(); ++i) c.setAt(V_anibg, int32_t(i), a.frames[i]);
    break;
  }
  c.setAlarm(1, 1);
}

// The next frame, every 7 steps.
void zbl_Object_obj_bganimator_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bganimator_Alarm_1", self, other);
  int32_t numb = c.get(V_numb).integer();
  c.setAt(V_background_index, 0, c.getAt(V_anibg, numb));
  c.set(V_numb, numb + 1);
  if (game::NumberIs(c.get(V_numb), c.call(F_array_length_1d, {c.get(V_anibg)}).real())) c.set(V_numb, 0);
  c.setAlarm(1, 7);
}
