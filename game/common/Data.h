// Tests and walks over the game's data: instances named by a value, maps of the level document,
// and drawing a sprite that a document names.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "game/common/Script.h"
#include "runner/core/Interface/Game_Box.h"

namespace game {

inline constexpr double kDsTypeMap = 1;   // ds_type_map
inline constexpr double kDsTypeList = 2;  // ds_type_list

// instance_exists: the value names a live instance, or an object with one.
inline bool Exists(Code& c, const Value& what) { return c.callRefs(F_instance_exists, {&what}).truth(); }

// A query's result names an instance: as a condition a number is true above 0.5, so noone (-4),
// and anything that is no number, find nothing.
inline bool Found(const Value& id) { return id.isNumber() && id.truth(); }

// The value names a live data structure of that type (no level open leaves it undefined).
inline bool IsStructure(Code& c, const Value& v, double type) {
  return v.isNumber() && c.call(F_ds_exists, {v, type}).truth();
}
inline bool IsMap(Code& c, const Value& v) { return IsStructure(c, v, kDsTypeMap); }

inline bool MapHas(Code& c, const Value& map, const Value& key) {
  return c.call(F_ds_map_exists, {map, key}).truth();
}
inline Value Entry(Code& c, const Value& map, const Value& key) { return c.call(F_ds_map_find_value, {map, key}); }

// Calls each(key, value) for every entry of the map, in the map's own order.
template <class Each>
void Walk(Code& c, const Value& map, Each each) {
  for (Value key = c.call(F_ds_map_find_first, {map}); !key.isUndefined(); key = c.call(F_ds_map_find_next, {map, key}))
    each(key, Entry(c, map, key));
}

// draw_sprite_ext of a sprite a document or catalogue names: nothing is drawn when no such sprite
// exists (a name of a later version, a damaged file).
inline void DrawSpriteIfAny(Code& c, const Value& sprite, const Value& frame, double x, double y, double xscale,
                            double yscale, double angle, const Value& colour, const Value& alpha) {
  if (!sprite.isNumber() || !c.call(F_sprite_exists, {sprite}).truth()) return;
  c.call(F_draw_sprite_ext, {sprite, frame, x, y, xscale, yscale, angle, colour, alpha});
}

// Numeric comparisons that are false for anything that is not a number.
inline bool Above(const Value& v, double n) { return v.isNumber() && CompareTo(v, n) > 0; }
inline bool Below(const Value& v, double n) { return v.isNumber() && CompareTo(v, n) < 0; }

// A speed held within -top..top: one past a limit by more than the game's tolerance is set to it.
inline double HeldWithin(double speed, double top) {
  if (CompareNumbers(speed, top) > 0) return top;
  if (CompareNumbers(speed, -top) < 0) return -top;
  return speed;
}

// The instance's bounding box.
struct Box {
  double left, top, right, bottom;
};
// Read in one call, as the four bbox_ variables give it.
inline Box BoxOf(const Code& c) {
  double b[4] = {0, 0, 0, 0};
  Var_GetBox(c.self, b);
  return {b[0], b[1], b[2], b[3]};
}

// What an arrow marker does to what stands on it, every step of contact: the speed it adds to and how
// much (up and down along vspeed, left and right along hspeed), in the order the markers are tried.
inline constexpr double kArrowPush = 0.0324;
struct ArrowPush {
  int32_t marker;
  bool vertical;
  double by;
  int32_t speed() const { return vertical ? V_vspeed : V_hspeed; }
};
inline constexpr ArrowPush kArrowPushes[] = {
    {obj_up, true, -kArrowPush}, {obj_down, true, kArrowPush}, {obj_left, false, -kArrowPush}, {obj_right, false, kArrowPush}};

// One step of the arrow marker's push on self (nothing for any other object).
inline void TakeArrowPush(Code& c, int32_t marker) {
  for (const ArrowPush& a : kArrowPushes)
    if (a.marker == marker) c.add(a.speed(), a.by);
}

// An arrow marker pushes a rider that goes where the arrows send it (`type` 0); a circling one (1, 2) turns instead.
inline void PushByArrow(Code& c, int32_t marker) {
  if (NumberIs(c.get(V_type), 0)) TakeArrowPush(c, marker);
}

// collision_rectangle's answer: the first instance of the object it finds, or noone.
inline Value RectFind(Code& c, const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& object,
                      bool precise = false, bool notme = false) {
  Value exact = precise, others = notme;
  return c.callRefs(F_collision_rectangle, {&x1, &y1, &x2, &y2, &object, &exact, &others});
}
// The same over a rectangle of numbers, passed as they are.
inline Value RectFind(Code& c, double x1, double y1, double x2, double y2, const Value& object, bool precise = false,
                      bool notme = false) {
  RValue n[6] = {RValue_Real(x1), RValue_Real(y1), RValue_Real(x2), RValue_Real(y2), RValue_Real(precise ? 1 : 0),
                 RValue_Real(notme ? 1 : 0)};
  RValue* argv[7] = {&n[0], &n[1], &n[2], &n[3], const_cast<RValue*>(object.get()), &n[4], &n[5]};
  return c.callRaw(F_collision_rectangle, 7, argv);
}

// collision_rectangle finds an instance of the object.
inline bool InRect(Code& c, const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& object,
                   bool precise = false, bool notme = false) {
  return Found(RectFind(c, x1, y1, x2, y2, object, precise, notme));
}
inline bool InRect(Code& c, double x1, double y1, double x2, double y2, const Value& object, bool precise = false,
                   bool notme = false) {
  return Found(RectFind(c, x1, y1, x2, y2, object, precise, notme));
}

// An obj_zazev meets the rectangle.
inline bool PlayerIn(Code& c, const Value& x1, const Value& y1, const Value& x2, const Value& y2) {
  return InRect(c, x1, y1, x2, y2, obj_zazev);
}

// A player lower than self, strictly between `left` pixels left of its x and `right` pixels right of it
// (compared under the game's tolerance).
inline bool PlayerBelow(Code& c, double left, double right) {
  if (!Exists(c, obj_zazev)) return false;
  double x = c.real(V_x);
  Value px = c.of(obj_zazev, V_x);
  return px > Value(x - left) && px < Value(x + right) && c.of(obj_zazev, V_y) > c.get(V_y);
}

// collision_rectangle over the box finds an instance of the object.
inline bool InBox(Code& c, const Box& r, const Value& object, bool precise = false) {
  return InRect(c, r.left, r.top, r.right, r.bottom, object, precise);
}

// Whether any box of the object meets the smallest box holding every rectangle: when none does, no
// test of one of them, precise or not, finds the object, so one query answers them all.
inline bool NearAny(Code& c, std::initializer_list<Box> rects, const Value& object) {
  Box s = *rects.begin();
  for (const Box& r : rects) {
    s.left = std::min({s.left, r.left, r.right});
    s.right = std::max({s.right, r.left, r.right});
    s.top = std::min({s.top, r.top, r.bottom});
    s.bottom = std::max({s.bottom, r.top, r.bottom});
  }
  return InBox(c, s, object, false);
}

// collision_point's answer: the first instance of the object at the point, or noone.
inline Value PointFind(Code& c, const Value& x, const Value& y, const Value& object, bool precise = false,
                       bool notme = false) {
  Value exact = precise, others = notme;
  return c.callRefs(F_collision_point, {&x, &y, &object, &exact, &others});
}

// collision_point finds an instance of the object.
inline bool AtPoint(Code& c, const Value& x, const Value& y, const Value& object, bool precise = false,
                    bool notme = false) {
  return Found(PointFind(c, x, y, object, precise, notme));
}

// The instance's mask would meet the object were it at (x, y).
inline bool MeetsAt(Code& c, const Value& x, const Value& y, const Value& object) {
  return c.callRefs(F_place_meeting, {&x, &y, &object}).truth();
}

// position_meeting: an instance of the object covers the point.
inline bool PositionMeets(Code& c, const Value& x, const Value& y, const Value& object) {
  return c.callRefs(F_position_meeting, {&x, &y, &object}).truth();
}

// The instance's mask meets the object where it stands.
inline bool MeetsHere(Code& c, const Value& object) { return MeetsAt(c, c.get(V_x), c.get(V_y), object); }

// A slope kind facing a mover going right and/or left, were it at (x, y). Every slope kind is a slope
// parent's child, so one query rules out the four when none is there.
inline bool FacingSlopeAt(Code& c, const Value& x, const Value& y, bool right, bool left) {
  if (!(right || left) || !MeetsAt(c, x, y, obj_slopeparent)) return false;
  return (right && (MeetsAt(c, x, y, obj_slope_r) || MeetsAt(c, x, y, obj_slope_sr))) ||
         (left && (MeetsAt(c, x, y, obj_slope_l) || MeetsAt(c, x, y, obj_slope_sl)));
}
// The same where it stands.
inline bool FacingSlope(Code& c, bool right, bool left) {
  return (right || left) && FacingSlopeAt(c, c.get(V_x), c.get(V_y), right, left);
}

// A slope (precise) in the rows from `top` to `bottom` relative to the box's bottom.
inline bool SlopeRowMeets(Code& c, double top, double bottom) {
  Box b = BoxOf(c);
  return InRect(c, b.left, b.bottom + top, b.right, b.bottom + bottom, obj_slopeparent, true);
}

// A slope within 4 px under the feet that does not reach 4 px into the box: the ground falls away
// along it, and a walker on it keeps to it by stepping 4 px down.
inline bool OnSlopeGoingDown(Code& c) { return SlopeRowMeets(c, 0, 4) && !SlopeRowMeets(c, -4, -4); }

// A sprite drawn unscaled and untinted at an alpha.
inline void DrawSprite(Code& c, const Value& sprite, const Value& frame, double x, double y, double alpha) {
  c.call(F_draw_sprite_ext, {sprite, frame, x, y, 1, 1, 0, 16777215, alpha});
}

}  // namespace game
