// The parent objects: falling and landing, enemies, power-ups, bumpable and gray blocks, carried items.
#include <algorithm>
#include <cmath>

#include "game/common/Actions.h"
#include "game/common/BlockBump.h"
#include "game/common/Enemy.h"
#include "game/common/Keys.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Shards.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kControl;

namespace {

constexpr double kGravity = 0.25;
constexpr double kFallCap = 4;
constexpr double kDamageReset = 10;

using game::Above;
using game::Below;
using game::Box;
using game::BoxOf;
using game::InBox;
using game::InRect;
using game::NearAny;
using game::RectFind;

using game::Play;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Physics parent

void zbl_Object_obj_physicsparent_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_physicsparent_Step_0", self, other);
  c.userEvent(3);
  c.userEvent(4);
}

namespace {

// What the wall tests look at: the strip just beyond each side (a wall ahead) and each side's own
// column (a wall the side is inside), short of the box's top and bottom.
Box AheadRight(const Box& b) { return {b.right, b.top + 1, b.right + 1, b.bottom - 4}; }
Box AheadLeft(const Box& b) { return {b.left - 1, b.top + 1, b.left, b.bottom - 4}; }
Box InsideRight(const Box& b) { return {b.right, b.top + 4, b.right, b.bottom - 4}; }
Box InsideLeft(const Box& b) { return {b.left, b.top + 4, b.left, b.bottom - 4}; }

}  // namespace

// Walls: turn back at a solid ahead, then step out of any solid the sides are inside. Nothing to do
// without a solid near the sides.
void zbl_Object_obj_physicsparent_Other_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_physicsparent_Other_13", self, other);
  Box b = BoxOf(c);
  if (!NearAny(c, {AheadRight(b), AheadLeft(b), InsideRight(b), InsideLeft(b)}, obj_solid)) return;
  Value hspeed = c.get(V_hspeed);
  bool ahead = (Above(hspeed, 0) && InBox(c, AheadRight(b), obj_solid, false)) ||
               (Below(hspeed, 0) && InBox(c, AheadLeft(b), obj_solid, false));
  if (ahead) c.set(V_hspeed, -hspeed.real());
  for (b = BoxOf(c); InBox(c, InsideRight(b), obj_solid, true); b = BoxOf(c)) c.add(V_x, -1);
  for (b = BoxOf(c); InBox(c, InsideLeft(b), obj_solid, true); b = BoxOf(c)) c.add(V_x, 1);
}

namespace {

// `vspeed` is self's, kept up to date by the steps below, which alone change it.
void LandOnGround(Code& c, Value& vspeed) {
  if (!Above(vspeed, 0)) return;
  Box b = BoxOf(c);
  Value ground = RectFind(c, b.left, b.bottom, b.right, b.bottom + vspeed.real(), obj_solidtop, false);
  if (Found(ground) && Value(b.bottom) < Value(c.of(ground, V_yprevious).real() + 5)) {
    double y = c.get(V_y).real();
    c.set(V_y, c.of(ground, V_y).real() + std::floor(y - b.bottom - 0.9));
  }
  if (Above(vspeed, kFallCap)) {
    vspeed = kFallCap;
    c.set(V_vspeed, vspeed);
  }
}

// The rows under and in the box's foot that the slope tests below look at, relative to its bottom:
// going down (0 to 4, -4), climbing (-4 to 0, -8), standing (1).
Box RowsAtFoot(const Box& b, double top, double bottom) { return {b.left, b.bottom + top, b.right, b.bottom + bottom}; }
bool SlopeNear(Code& c) {
  Box b = BoxOf(c);
  return NearAny(c,
                 {RowsAtFoot(b, 0, 4), RowsAtFoot(b, -4, -4), RowsAtFoot(b, -4, 0), RowsAtFoot(b, -8, -8),
                  RowsAtFoot(b, 1, 1)},
                 obj_slopeparent);
}

// With no vertical speed it keeps to a slope going down.
void FollowSlopeDown(Code& c, const Value& vspeed) {
  if (game::OnSlopeGoingDown(c) && NumberIs(vspeed, 0)) c.add(V_y, 4);
}

void ClimbSlope(Code& c) {
  Box b = BoxOf(c);
  if (!InRect(c, b.left, b.bottom - 4, b.right, b.bottom, obj_slopeparent, true)) return;
  if (InRect(c, b.left, b.bottom - 8, b.right, b.bottom - 8, obj_slopeparent, true)) return;
  for (; InRect(c, b.left, b.bottom - 4, b.right, b.bottom, obj_slopeparent, true); b = BoxOf(c)) c.add(V_y, -1);
}

bool Standing(Code& c, bool slopeNear) {
  Box b = BoxOf(c);
  if (InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_solidtop, false) &&
      !InRect(c, b.left, b.bottom - 4, b.right, b.bottom - 4, obj_solidtop, false))
    return true;
  return slopeNear && InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_slopeparent, true);
}

void StopAtCeiling(Code& c, const Value& vspeed) {
  if (!Below(vspeed, 0)) return;
  Box b = BoxOf(c);
  if (!InRect(c, b.left + 1, b.top + vspeed.real() - 1, b.right - 1, b.top - 1, obj_solid, true)) return;
  for (; InRect(c, b.left + 1, b.top, b.right - 1, b.top, obj_solid, true); b = BoxOf(c)) c.add(V_y, 1);
  c.set(V_vspeed, 0);
}

}  // namespace

// Vertical motion: landing, slopes, gravity, ceilings and leaving through the room's bottom.
void zbl_Object_obj_physicsparent_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_physicsparent_Other_14", self, other);
  Value vspeed = c.get(V_vspeed);
  LandOnGround(c, vspeed);
  // Without a slope near the foot the slope tests find none, and nothing moves until they are done.
  bool slopeNear = SlopeNear(c);
  if (slopeNear) {
    FollowSlopeDown(c, vspeed);
    ClimbSlope(c);
  }
  if (Standing(c, slopeNear)) {
    c.set(V_gravity, 0);
    if (Above(vspeed, 0)) {
      vspeed = 0;
      c.set(V_vspeed, vspeed);
    }
  } else {
    c.set(V_gravity, kGravity);
  }
  StopAtCeiling(c, vspeed);
  if (c.get(V_bbox_top) > c.get(V_room_height)) c.call(F_instance_destroy);
}

// Popped up by a block rising under it.
void zbl_Object_obj_physicsparent_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_physicsparent_Collision_292", self, other);
  if (Below(c.of(game::kOther, V_vspeed), 0)) c.set(V_vspeed, -4);
}

// ---------------------------------------------------------------------------------------------
// Enemy parent

void zbl_Object_obj_enemyparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Create_0", self, other);
  game::WalkerContract(c, 0, 30);
}

void zbl_Object_obj_enemyparent_Alarm_9(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Alarm_9", self, other);
  c.set(V_inv, 0);
}

// Starts walking towards the player (left when there is none).
void zbl_Object_obj_enemyparent_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Alarm_10", self, other);
  if (!NumberIs(c.get(V_hspeed), 0)) return;
  bool right = Exists(c, obj_zazev) && !(c.of(obj_zazev, V_x) < c.get(V_x));
  c.set(V_hspeed, right ? 0.5 : -0.5);
}

void zbl_Object_obj_enemyparent_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Step_0", self, other);
  c.userEvent(2);
  c.userEvent(3);
  c.userEvent(4);
  double hspeed = c.get(V_hspeed).real();
  if (!NumberIs(hspeed, 0)) c.set(V_direct, hspeed > 0 ? 1 : -1);
}

void zbl_Object_obj_enemyparent_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Collision_292", self, other);
  if (Below(c.get(V_hardness), game::kImmuneHardness) && Below(c.of(game::kOther, V_vspeed), 0)) c.userEvent(5);
}

void zbl_Object_obj_enemyparent_Collision_189(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Collision_189", self, other);
  c.set(V_damage, 9001);
  c.userEvent(0);
}

namespace {

// The bounce off an enemy: the player jumps again, the stomp sound and the flash under its feet.
void StompBounce(Code& c, const Value& player) {
  if (Below(c.get(V_vspeed), 0)) {
    c.set(V_y, c.get(V_yprevious));
    if (Above(c.of(player, V_vspeed), 0)) c.setOf(player, V_y, c.of(player, V_yprevious));
  }
  c.with(player, [&] { c.userEvent(1); });
  Play(c, snd_stomp);
  c.call(F_instance_create, {c.of(player, V_x), c.of(player, V_y).real() + 32, obj_spinthump});
}

bool StrongCharacter() {
  Value who = Code::global(V_powerup);
  return NumberIs(who, 7) || NumberIs(who, 8);
}

}  // namespace

// The contact rule: a stomp from above, a shoe stomp, or the player hurt from the side.
void zbl_Object_obj_enemyparent_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Collision_0", self, other);
  Value player = c.of(game::kOther, V_id);
  if (NumberIs(c.get(V_stomp), -1) || NumberIs(c.of(player, V_invincible), -1) || Exists(c, obj_slider)) return;
  double line = c.get(V_bbox_top).real() - c.get(V_vspeed).real() + 5;
  if (c.of(player, V_bbox_bottom) >= Value(line)) {
    c.with(player, [&] {
      c.set(V_damage, 3);
      c.userEvent(0);
    });
    return;
  }
  if (NumberIs(c.of(player, V_stompstyle), 1)) {
    StompBounce(c, player);
    c.set(V_damage, StrongCharacter() ? 160 : 40);
    c.userEvent(0);
    return;
  }
  Value stomp = c.get(V_stomp);
  if ((NumberIs(stomp, 0) || NumberIs(stomp, 3) || NumberIs(stomp, 5)) && NumberIs(c.of(player, V_isswim), 0)) {
    StompBounce(c, player);
    if (StrongCharacter()) c.set(V_damage, 40);
    c.userEvent(0);
  }
}

namespace {

void GoreAtCentre(Code& c, int count) {
  Box b = BoxOf(c);
  double x = b.left + (b.right - b.left) / 2, y = b.top + (b.bottom - b.top) / 2;
  for (int i = 0; i < count; ++i) c.call(F_instance_create, {x, y, obj_gore});
}

}  // namespace

// Death: nothing of the parent's own; an enemy puts its death effects in its own.
void zbl_Object_obj_enemyparent_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Other_11", self, other);
}

// Takes a hit of `damage`; dies at 0 hit points, with its death shown only on screen.
void zbl_Object_obj_enemyparent_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Other_10", self, other);
  if (!c.is(V_inv, 0)) return;
  c.set(V_inv, 1);
  c.setAlarm(9, 4);
  double damage = c.real(V_damage);
  c.add(V_hp, -damage);
  GoreAtCentre(c, int(std::min(std::ceil(damage / 2), 16.0)));
  if (c.get(V_hp) <= Value(0)) {
    if (!game::OutsideView(c)) {
      c.userEvent(1);
      c.script(zbl_Script_scr_make_bodyparts, {c.get(V_id), spr_organs, 0, 1, 2, 3, 4, 4});
      Play(c, snd_die);
      c.add(V_score, c.get(V_maxhp).real() * 10);
      GoreAtCentre(c, 5);
    }
    c.call(F_instance_destroy);
  } else {
    Play(c, snd_bleed);
  }
  c.set(V_damage, kDamageReset);
}

// Keeps away from an overlapping enemy: the right-hand one walks right. One standing still stays so
// whichever way it would turn (0 and -0 are the same speed), so it looks for none.
void zbl_Object_obj_enemyparent_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Other_12", self, other);
  double speed = std::fabs(c.get(V_hspeed).real());
  if (speed == 0) return;
  Box b = BoxOf(c);
  Value e = RectFind(c, b.left, b.top, b.right, b.bottom - 4, obj_enemyparent, false, true);
  if (!Found(e)) return;
  Value mine = (b.left + b.right) * 0.5;
  Value theirs = (c.of(e, V_bbox_left).real() + c.of(e, V_bbox_right).real()) * 0.5;
  bool right = mine > theirs || (mine == theirs && c.get(V_id) > e);
  c.set(V_hspeed, right ? speed : -speed);
}

// Hit from below by a block or a bumper.
void zbl_Object_obj_enemyparent_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Other_15", self, other);
  c.userEvent(0);
}

// Turns back at a ledge while standing off slopes.
void zbl_Object_obj_enemyparent_Other_16(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Other_16", self, other);
  Box b = BoxOf(c);
  if (!NumberIs(c.get(V_gravity), 0) || InRect(c, b.left, b.bottom, b.right, b.bottom + 5, obj_slopeparent, true)) return;
  Value hspeed = c.get(V_hspeed);
  auto noGround = [&](double x) { return !InRect(c, x, b.bottom - 1, x, b.bottom + 15, obj_solidtop, false); };
  if ((Above(hspeed, 0) && noGround(b.right - 6)) || (Below(hspeed, 0) && noGround(b.left + 6)))
    c.set(V_hspeed, -hspeed.real());
}

// The health bar over a damaged enemy.
void zbl_Object_obj_enemyparent_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_enemyparent_Draw_73", self, other);
  Value hp = c.get(V_hp), maxhp = c.get(V_maxhp);
  if (!(hp > Value(0) && hp < maxhp)) return;
  Box b = BoxOf(c);
  double y = b.top - 2;
  c.call(F_draw_set_colour, {0x0000FF});
  c.call(F_draw_line, {b.left - 1, y, b.right, y});
  c.call(F_draw_set_colour, {0x008000});
  c.call(F_draw_line, {b.left - 1, y, b.left - 1 + (b.right - b.left) * hp.real() / maxhp.real(), y});
  c.call(F_draw_set_colour, {0xFFFFFF});
}

// ---------------------------------------------------------------------------------------------
// Power-up parent

void zbl_Object_obj_powerupparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powerupparent_Create_0", self, other);
  c.set(V_image_speed, 0.15);
}

// The default collection: 100 points, the sound and the player's short invincibility.
void zbl_Object_obj_powerupparent_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powerupparent_Collision_0", self, other);
  Value sign = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_score});
  c.with(sign, [&] { c.userEvent(0); });
  Play(c, snd_powerup);
  c.with(game::kOther, [&] { c.userEvent(6); });
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// Block parent

void zbl_Object_obj_blockparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Create_0", self, other);
  c.set(V_ready, 0);
  c.set(V_mysolid, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid}));
}

void zbl_Object_obj_blockparent_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Destroy_0", self, other);
  c.with(c.get(V_mysolid), [&] { c.call(F_instance_destroy); });
}

// The bump: a jumping player's head meets the block's underside.
void zbl_Object_obj_blockparent_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Step_0", self, other);
  if (!NumberIs(c.get(V_ready), 0)) return;
  Box b = BoxOf(c);
  if (!InRect(c, b.left, b.bottom, b.right, b.bottom + 1, obj_zazev, false)) return;
  if (!NumberIs(c.of(obj_zazev, V_state), 2) || !(c.of(obj_zazev, V_vspeed) <= Value(0))) return;
  game::BumpBlock(c, false);
}

void zbl_Object_obj_blockparent_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Alarm_0", self, other);
  c.setAlarm(1, 4);
  c.set(V_vspeed, 2);
}

void zbl_Object_obj_blockparent_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Alarm_1", self, other);
  c.set(V_vspeed, 0);
  c.set(V_y, c.get(V_ystart));
  c.set(V_ready, 0);
}

void zbl_Object_obj_blockparent_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockparent_Collision_0", self, other);
  if (Below(c.get(V_vspeed), 0)) c.setOf(game::kOther, V_vspeed, -2);
}

// ---------------------------------------------------------------------------------------------
// Gray-block parent

// Opens: breaks into four gray shards.
void zbl_Object_obj_grayblockparent_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grayblockparent_Other_10", self, other);
  Play(c, snd_break);
  game::Shards(c, spr_shard_g);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// Hold parent

void zbl_Object_obj_holdparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_held, 0);
  c.set(V_direct, 1);
}

// While free: falls and lands, and slows by a little friction, in the air as on the ground.
void zbl_Object_obj_holdparent_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Step_0", self, other);
  if (!NumberIs(c.get(V_held), 0)) return;
  c.call(F_event_inherited);
  if (Above(c.get(V_hspeed), 0)) c.add(V_hspeed, -0.075);
  if (Below(c.get(V_hspeed), 0)) c.add(V_hspeed, 0.075);
  Value hspeed = c.get(V_hspeed);
  if (hspeed > Value(-0.125) && hspeed < Value(0.125)) c.set(V_hspeed, 0);
}

namespace {

// Held by the player: follows its hands; thrown when Control is let go with controls enabled.
void HeldByPlayer(Code& c) {
  Value player = obj_zazev;
  Value direct = c.of(player, V_direct);
  c.set(V_x, c.of(player, V_x).real() - 8 + direct.real() * 10);
  c.set(V_y, c.of(player, V_y).real() + 15);
  if (c.call(F_keyboard_check, {kControl}).truth()) {
    c.setOf(player, V_holding, 2);
    c.set(V_direct, direct);
  } else if (NumberIs(c.of(player, V_disablecontrols), 0)) {
    Play(c, snd_kick);
    c.with(player, [&] { c.userEvent(7); });
    c.setOf(player, V_holding, 0);
    c.set(V_held, 0);
    c.set(V_depth, 0);
    c.userEvent(2);
  }
  c.set(V_visible, 1);
}

// Carried through a pipe or a door: hidden, drawn by the carrier through `myitem`.
void HeldInTransit(Code& c, int32_t carrier) {
  c.setOf(carrier, V_myitem, c.get(V_sprite_index));
  c.set(V_x, c.of(carrier, V_x).real() - 8);
  c.set(V_y, c.of(carrier, V_y).real() + 16);
  c.setOf(carrier, V_holding, 2);
  c.set(V_visible, 0);
}

}  // namespace

void zbl_Object_obj_holdparent_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Step_2", self, other);
  if (!NumberIs(c.get(V_held), 1)) return;
  if (Exists(c, obj_zazev)) {
    HeldByPlayer(c);
  } else if (Exists(c, obj_warpzazev)) {
    HeldInTransit(c, obj_warpzazev);
  } else if (Exists(c, obj_doorzazev)) {
    HeldInTransit(c, obj_doorzazev);
  } else if (Exists(c, obj_warpnoteblock)) {
    Value launched = obj_warpnoteblock;
    c.set(V_x, c.of(launched, V_x).real() - 8 + c.of(launched, V_direct).real() * 10);
    c.set(V_y, c.of(launched, V_y).real() + 15);
    c.setOf(launched, V_holding, 2);
    c.set(V_visible, 1);
  } else if (Exists(c, obj_jumpspawn)) {
    c.set(V_x, c.of(obj_jumpspawn, V_x).real() + 2);
    c.set(V_y, c.of(obj_jumpspawn, V_y).real() + 15);
    c.set(V_visible, 1);
  } else {
    c.set(V_held, 0);
  }
}

void zbl_Object_obj_holdparent_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Collision_292", self, other);
  if (NumberIs(c.get(V_held), 0) && Below(c.of(game::kOther, V_vspeed), 0)) c.set(V_vspeed, -4);
}

// Landed on from above, or picked up with Control held.
void zbl_Object_obj_holdparent_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Collision_0", self, other);
  if (!NumberIs(c.get(V_held), 0)) return;
  Value player = c.of(game::kOther, V_id);
  double line = c.get(V_bbox_top).real() - c.get(V_vspeed).real() + 5;
  if (c.of(player, V_bbox_bottom) < Value(line) && Above(c.of(player, V_vspeed), 0)) {
    c.userEvent(1);
    return;
  }
  if (!c.script(zbl_Script_scr_canhold).truth()) return;
  c.setOf(player, V_holding, 2);
  c.set(V_held, 1);
  c.set(V_depth, -4);
  c.set(V_gravity, 0);
  c.set(V_speed, 0);
}

// Landed on from above: nothing of the parent's own; springs, switches and the shoe box react here.
void zbl_Object_obj_holdparent_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Other_11", self, other);
}

// The throw: the player's speed plus 1.5 in its facing, a little hop unless against a solid.
void zbl_Object_obj_holdparent_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Other_12", self, other);
  Value player = obj_zazev;
  c.set(V_hspeed, c.of(player, V_hspeed).real() + c.of(player, V_direct).real() * 1.5);
  bool blocked = game::MeetsHere(c, obj_solid);
  c.set(V_vspeed, blocked ? 0 : -1);
  for (Box b = BoxOf(c); InRect(c, b.left, b.bottom, b.right, b.bottom, obj_slopeparent, true); b = BoxOf(c))
    c.add(V_y, -1);
}

// A carried item goes with the player into the next section.
void zbl_Object_obj_holdparent_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Other_5", self, other);
  if (!NumberIs(c.get(V_held), 1)) return;
  Code::setGlobal(V_carrieditem, c.get(V_object_index));
  Code::setGlobal(V_carriedsprite, c.get(V_sprite_index));
}

void zbl_Object_obj_holdparent_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_holdparent_Destroy_0", self, other);
  if (!NumberIs(c.get(V_held), 1)) return;
  for (int32_t holder : {obj_zazev, obj_warpzazev, obj_doorzazev}) c.with(holder, [&] { c.set(V_holding, 0); });
}
