// What many objects do: leave, blow up, hit, draw mirrored by facing, set the draw colour.
#pragma once

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace game {

// Light colours: fire's orange and sparks' yellow.
inline constexpr double kFireLight = 4235519, kSparkLight = 65535;

// The drawing of scr_emit_light: the sprite's first frame centred on (cx, cy) of the room, placed relative to
// view 0 (the light manager's surface is the view), in the colour.
inline void DrawLight(Code& c, double cx, double cy, const Value& sprite, const Value& colour) {
  cx -= c.getAt(V_view_xview, 0).real();
  cy -= c.getAt(V_view_yview, 0).real();
  // draw_sprite_ext(sprite, 0, cx, cy, 1, 1, 0, colour, 1)
  RValue n[7] = {RValue_Real(0), RValue_Real(cx), RValue_Real(cy), RValue_Real(1), RValue_Real(1), RValue_Real(0),
                 RValue_Real(1)};
  RValue* argv[9] = {const_cast<RValue*>(sprite.get()), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5],
                     const_cast<RValue*>(colour.get()), &n[6]};
  c.callRaw(F_draw_sprite_ext, 9, argv);
}

// scr_emit_light of self: a light shaped by the sprite, in the colour, centred on self's box. What the script
// does for its caller's own id, under the script's frame, without the call.
inline void EmitLight(Code& c, int32_t sprite, const Value& colour) {
  GameFrame frame("zbl_Script_scr_emit_light");
  Box b = BoxOf(c);
  DrawLight(c, (b.left + b.right) / 2, (b.top + b.bottom) / 2, sprite, colour);
}

// instance_destroy of self.
inline void Destroy(Code& c) { c.call(F_instance_destroy); }

// View 0's left and top edges in the room.
inline double ViewX(Code& c) { return c.getAt(V_view_xview, 0).real(); }
inline double ViewY(Code& c) { return c.getAt(V_view_yview, 0).real(); }

// View 0's rectangle in the room: left, top, width, height.
struct View {
  double x, y, w, h;
};
inline View ViewOf(Code& c) {
  return {ViewX(c), ViewY(c), c.getAt(V_view_wview, 0).real(), c.getAt(V_view_hview, 0).real()};
}

// Wholly outside the view grown by 16 pixels (outside_view).
inline bool OutsideView(Code& c) { return c.script(zbl_Script_outside_view).truth(); }

// Gone without a trace once outside the view.
inline void GoneOutsideView(Code& c) {
  if (OutsideView(c)) Destroy(c);
}

// A hit: `damage` written and user event 0 (the hit) run on every instance the target names.
inline void Hit(Code& c, const Value& target, double damage) {
  c.with(target, [&] {
    c.set(V_damage, damage);
    c.userEvent(0);
  });
}

// instance_create: the new instance's id.
inline Value Make(Code& c, double x, double y, int32_t object) { return c.call(F_instance_create, {x, y, object}); }

// What a bro throws: the object made at the origin moved by (dx, dy), flying off at `hspeed`.
inline Value Throw(Code& c, int32_t object, double dx, double dy, double hspeed) {
  Value thrown = Make(c, c.get(V_x).real() + dx, c.get(V_y).real() + dy, object);
  c.setOf(thrown, V_hspeed, hspeed);
  return thrown;
}

// An obj_smoke at the origin, moved by (dx, dy); its id.
inline Value Smoke(Code& c, double dx = 0, double dy = 0) {
  return c.call(F_instance_create, {c.get(V_x).real() + dx, c.get(V_y).real() + dy, obj_smoke});
}

// An obj_smoke at (x, y), drawn in front (depth -6); with a sprite, showing that sprite.
inline Value Puff(Code& c, double x, double y) {
  Value smoke = Make(c, x, y, obj_smoke);
  c.setOf(smoke, V_depth, -6);
  return smoke;
}
inline Value Puff(Code& c, double x, double y, int32_t sprite) {
  Value smoke = Puff(c, x, y);
  c.setOf(smoke, V_sprite_index, sprite);
  return smoke;
}

// An obj_explosion at the origin, moved by (dx, dy).
inline void Explosion(Code& c, double dx = 0, double dy = 0) {
  Make(c, c.get(V_x).real() + dx, c.get(V_y).real() + dy, obj_explosion);
}

// An explosion, and self gone.
inline void Explode(Code& c, double dx = 0, double dy = 0) {
  Explosion(c, dx, dy);
  Destroy(c);
}

// A thrown bomb's flight under the physics parent's step: a wall that turns it back blows it up,
// and so does landing, both in one step if both happen; aloft it falls under 0.2.
inline void BombFlight(Code& c) {
  Value before = c.get(V_hspeed);
  c.set(V_prevhspeed, before);
  c.call(F_event_inherited);
  if (!(c.get(V_hspeed) == before)) Explode(c);
  if (NumberIs(c.get(V_gravity), 0))
    Explode(c);
  else
    c.set(V_gravity, 0.2);
}

// The current frame mirrored by `direct`, at x rounded to a whole pixel (then moved by dx) and y moved by dy.
inline void FacingDraw(Code& c, double dx = 0, double dy = 0) {
  double x = c.call(F_round, {c.get(V_x)}).real() + dx;
  double y = c.get(V_y).real() + dy;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), x, y, c.get(V_direct), 1, 0, 16777215, 1});
}

// In the player's context: its own bounce (user event 1), then the given vertical speed.
inline void PlayerBounce(Code& c, double vspeed) {
  c.userEvent(1);
  c.set(V_vspeed, vspeed);
}

// draw_set_colour of make_colour_rgb(r, g, b).
inline void DrawColour(Code& c, double r, double g, double b) {
  c.call(F_draw_set_colour, {c.call(F_make_colour_rgb, {r, g, b})});
}

}  // namespace game
