// The koopa shell: lying, kicked and sliding in the world (obj_shell), and carried (obj_shell_held).
// Every change of form replaces the instance and carries over only its sprite and hit points.
#include <initializer_list>
#include <vector>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kNoone;

namespace {

constexpr int kMaxLift = 4096;  // a lift out of slopes never runs past the tallest room

// A shell kind by its sprites: upright, upside down (-1: keeps its sprite), debris sprite and frames.
struct Kind {
  int32_t upright;
  int32_t down;
  int32_t parts;
  std::initializer_list<int> frames;
};
const Kind kKinds[] = {
    {spr_shell, spr_shell_down, spr_shell_parts, {0, 1}},
    {spr_shell_red, spr_shell_red_down, spr_shell_parts, {2, 3}},
    {spr_shell_hyper, spr_shell_hyper_down, spr_shell_parts, {4, 5}},
    {spr_spiney_dead, -1, spr_spiney_parts, {0, 1, 1, 1}},
};

const Kind* KindOf(const Value& sprite) {
  for (const Kind& k : kKinds)
    if (game::NumberIs(sprite, k.upright) || (k.down >= 0 && game::NumberIs(sprite, k.down))) return &k;
  return nullptr;
}

// The debris of the shell's kind; none for a sprite of no kind.
void Debris(Code& c) {
  const Kind* kind = KindOf(c.get(V_sprite_index));
  if (!kind) return;
  game::BodyParts(c, kind->parts, kind->frames);
}

// A new obj_shell at (x, y) with this instance's sprite and hit points.
Value Successor(Code& c, double x, double y) {
  Value shell = c.call(F_instance_create, {x, y, obj_shell});
  c.setOf(shell, V_sprite_index, c.get(V_sprite_index));
  c.setOf(shell, V_hp, c.get(V_hp));
  return shell;
}

bool MeetsPlayer(Code& c) { return game::MeetsHere(c, obj_zazev); }

}  // namespace

// obj_shell

void zbl_Object_obj_shell_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Create_0", self, other);
  game::Contract(c, 100, 0, 80);
  c.set(V_image_speed, 0);
  c.set(V_hitpoint, 0);
  c.set(V_harmzazev, 0);
  c.set(V_kicked, 1);
  c.setAlarm(0, 1);
  c.setAlarm(2, 1);
}

// Walls and landing; a bounce bumps what lies ahead and hardens the shell for a while.
void zbl_Object_obj_shell_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Step_0", self, other);
  Value before = c.get(V_hspeed);
  c.set(V_prevhspeed, before);
  c.userEvent(3);
  c.userEvent(4);
  if (c.get(V_hspeed) == before) return;
  if (!game::OutsideView(c)) game::Play(c, snd_bump);
  c.set(V_hardness, 100);
  c.setAlarm(0, 2);
  double prev = before.real(), x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_instance_create, {x + prev, y, obj_blockbumper});
  double side = prev > 0 ? 1 : (prev < 0 ? -1 : 0);
  Value smoke = c.call(F_instance_create, {x + prev + 8 + 8 * side, y + 8, obj_smoke});
  c.setOf(smoke, V_sprite_index, spr_shellbump);
}

// Softens the shell once no bumper just below it and no block overlaps it.
void zbl_Object_obj_shell_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Alarm_0", self, other);
  Value left = c.get(V_bbox_left), top = c.get(V_bbox_top), right = c.get(V_bbox_right);
  double bottom = c.get(V_bbox_bottom).real();
  bool bumper = game::InRect(c, left, top, right, bottom + 8, obj_blockbumper);
  bool block = game::InRect(c, left, top, right, bottom, obj_blockparent);
  if (!bumper && !block)
    c.set(V_hardness, 0);
  else
    c.setAlarm(0, 1);
}

// From the player's leaving on, a moving shell hurts it.
void zbl_Object_obj_shell_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Alarm_1", self, other);
  if (!MeetsPlayer(c))
    c.set(V_harmzazev, 1);
  else
    c.setAlarm(1, 1);
}

// From the player's leaving on, the shell may be kicked or picked up.
void zbl_Object_obj_shell_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Alarm_2", self, other);
  if (!MeetsPlayer(c))
    c.set(V_kicked, 0);
  else
    c.setAlarm(2, 1);
}

void zbl_Object_obj_shell_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Collision_0", self, other);
  Value top = c.get(V_bbox_top).real() - c.get(V_vspeed).real() + 5;
  bool above = c.of(game::kOther, V_bbox_bottom) < top;
  bool spinning = !game::NumberIs(c.of(game::kOther, V_stompstyle), 0);
  if (!game::NumberIs(c.get(V_harmzazev), 0) || (spinning && above)) {
    c.call(F_event_inherited);
    return;
  }
  if (!game::NumberIs(c.get(V_kicked), 0)) return;
  if (!above && c.script(zbl_Script_scr_canhold).truth()) {
    Value held = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_shell_held});
    c.setOf(held, V_sprite_index, c.get(V_sprite_index));
    c.setOf(held, V_hp, c.get(V_hp));
    c.call(F_instance_destroy);
    return;
  }
  c.set(V_kicked, 1);
  bool playerLeft = c.of(obj_zazev, V_x) < Value(c.get(V_x).real() + 8);
  c.set(V_hspeed, playerLeft ? 3 : -3);
  game::Play(c, snd_kick);
  c.userEventOf(game::kOther, 7);
  c.set(V_image_speed, 0.15);
  c.setAlarm(1, 1);
}

// A moving shell knocks every soft enemy it touches with that enemy's own damage value.
void zbl_Object_obj_shell_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Collision_290", self, other);
  if (game::NumberIs(c.get(V_hspeed), 0)) return;
  if (!c.call(F_instance_exists, {c.get(V_id)}).truth()) return;
  if (!(c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness))) return;
  c.userEventOf(game::kOther, 0);
}

// A hit it survives leaves a new, still shell in its place.
void zbl_Object_obj_shell_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Other_10", self, other);
  c.call(F_event_inherited);
  if (!(c.get(V_hp) > Value(0))) return;
  Successor(c, c.get(V_x).real(), c.get(V_y).real());
  c.call(F_instance_destroy);
}

void zbl_Object_obj_shell_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Other_11", self, other);
  Debris(c);
}

// Bumped from below: pops up, an upright shell turned upside down.
void zbl_Object_obj_shell_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Other_15", self, other);
  Value sprite = c.get(V_sprite_index);
  const Kind* kind = KindOf(sprite);
  bool upright = kind && kind->down >= 0 && game::NumberIs(sprite, kind->upright);
  Value shell = Successor(c, c.get(V_x).real(), c.get(V_y).real() - 2);
  c.setOf(shell, V_vspeed, -3);
  if (upright) c.setOf(shell, V_sprite_index, kind->down);
  c.call(F_instance_destroy);
}

// Starts sliding: animated, and harmful once the player has left it.
void zbl_Object_obj_shell_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_Other_25", self, other);
  c.setAlarm(1, 1);
  c.set(V_image_speed, 0.15);
}

// obj_shell_held

void zbl_Object_obj_shell_held_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_held_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_held, 1);
  c.set(V_hp, 80);
  if (c.call(F_instance_exists, {obj_zazev}).truth()) c.setOf(obj_zazev, V_holding, 2);
}

// A carried shell breaks on the first soft enemy it touches, dealing it 30.
void zbl_Object_obj_shell_held_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_held_Collision_290", self, other);
  if (!(c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness))) return;
  c.with(game::kOther, [&] {
    c.set(V_damage, 30);
    c.userEvent(0);
  });
  c.userEvent(0);
}

// Breaks: gore and debris; the inherited Destroy frees the player's hands.
void zbl_Object_obj_shell_held_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_held_Other_10", self, other);
  double left = c.get(V_bbox_left).real(), right = c.get(V_bbox_right).real();
  double top = c.get(V_bbox_top).real(), bottom = c.get(V_bbox_bottom).real();
  for (int i = 0; i < 5; ++i) c.call(F_instance_create, {left + (right - left) / 2, top + (bottom - top) / 2, obj_gore});
  Debris(c);
  c.call(F_instance_destroy);
}

// Thrown: lifted out of slopes, then a sliding shell in the player's facing.
void zbl_Object_obj_shell_held_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shell_held_Other_12", self, other);
  for (int i = 0; i < kMaxLift; ++i) {
    Value bottom = c.get(V_bbox_bottom);
    if (!game::InRect(c, c.get(V_bbox_left), bottom, c.get(V_bbox_right), bottom, obj_slopeparent, true)) break;
    c.add(V_y, -1);
  }
  // Without a player to take the facing from, the shell is let go where it is.
  double facing = c.call(F_instance_exists, {obj_zazev}).truth() ? c.of(obj_zazev, V_direct).real() : 0;
  Value shell = Successor(c, c.get(V_x).real(), c.get(V_y).real());
  c.setOf(shell, V_hspeed, 3 * facing);
  c.userEventOf(shell, 15);
  c.call(F_instance_destroy);
}
