// The ripple of everything under water: the frame below a line copied onto the overlay through the
// water shader, driven by the wave clock `move` of the drawing instance.
#pragma once

#include "game/common/Script.h"

namespace game {

inline constexpr double kOverlayWidth = 384, kOverlayHeight = 216;

// While shown, advances `move` and copies the application surface from `top` (view pixels, may be
// negative) down to the view's bottom onto the overlay at the same place; otherwise restarts `move`.
inline void Ripple(Code& c, bool shown, double top) {
  if (!c.call(F_surface_exists, {Code::global(V_overlaysurf)}).truth())
    Code::setGlobal(V_overlaysurf, c.call(F_surface_create, {kOverlayWidth, kOverlayHeight}));
  c.call(F_surface_set_target, {Code::global(V_overlaysurf)});
  if (shown) {
    c.add(V_move, 1);
    c.call(F_shader_set, {sha_water});
    c.call(F_shader_set_uniform_f, {c.get(V_time), c.get(V_move)});
    c.call(F_draw_enable_alphablend, {false});
    double vw = c.getAt(V_view_wview, 0).real(), vh = c.getAt(V_view_hview, 0).real();
    c.call(F_draw_surface_part, {c.get(V_application_surface), 0, top, vw, vh - top, 0, top});
    c.call(F_draw_enable_alphablend, {true});
    c.call(F_shader_reset);
  } else {
    c.set(V_move, 0);
  }
  c.call(F_surface_reset_target);
}

}  // namespace game
