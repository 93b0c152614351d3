// The question blocks (plain, multi-coin, coin chain, hidden, triple), the coin that jumps out of
// them and the running coin chain; the winged block and the spiked block that turn into them.
#include <cmath>

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Actions.h"
#include "game/common/Carry.h"
#include "game/common/Circling.h"
#include "game/world/blocks/Blocks.h"

using blocks::Play;
using blocks::kNothing;
using game::Code;
using game::NumberIs;
using game::Value;
using game::kCell;

namespace {

constexpr int kTripleCells = 3;
constexpr double kCoinTime = 200;


void Coin(Code& c, double dx = 0) { game::Make(c, c.get(V_x).real() + dx, c.get(V_y).real(), obj_blockcoin); }

// The item rising out of the block's cell at dx, shown with its sprite.
void SproutItem(Code& c, const Value& sprout, double dx = 0) {
  Value sprite = c.script(zbl_Script_scr_constant_get_sprite, {sprout});
  c.setOf(game::Make(c, c.get(V_x).real() + dx, c.get(V_y).real(), obj_powerupsprout), V_sprite_index, sprite);
}

void Used(Code& c) { c.set(V_sprite_index, spr_qblock_empty); }

void NothingInTriple(Code& c) {
  for (int i = 0; i < kTripleCells; ++i) c.setAt(V_sprout, i, kNothing);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Question block

void zbl_Object_obj_block_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_Create_0", self, other);
  c.set(V_sprout, kNothing);
  blocks::AtRest(c, 0.15);
}

void zbl_Object_obj_block_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_Other_10", self, other);
  if (NumberIs(c.get(V_sprout), kNothing)) Coin(c);
}

// The end of the bounce: the item comes out and the block stays used.
void zbl_Object_obj_block_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_Alarm_1", self, other);
  blocks::PutBack(c);
  Value sprout = c.get(V_sprout);
  if (!NumberIs(sprout, kNothing)) SproutItem(c, sprout);
  Used(c);
}

// ---------------------------------------------------------------------------------------------
// Multi-coin blocks: a coin a bump until a bounce ends past the timer started by the first one.

namespace {

void MultiCoinCreate(Code& c) {
  blocks::AtRest(c, 0.15);
  c.set(V_cointime, 0);
}

bool StartTimer(Code& c) {
  if (!NumberIs(c.get(V_cointime), 0)) return false;
  c.set(V_cointime, 1);
  c.setAlarm(2, kCoinTime);
  return true;
}

// Used for good at the end of this bounce when the phase says so, else ready again.
bool EndBounce(Code& c, double usedPhase) {
  blocks::PutBack(c);
  if (!NumberIs(c.get(V_cointime), usedPhase)) {
    c.set(V_ready, 0);
    return false;
  }
  Used(c);
  return true;
}

}  // namespace

void zbl_Object_obj_block_multicoin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_Create_0", self, other);
  MultiCoinCreate(c);
}

void zbl_Object_obj_block_multicoin_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_Other_10", self, other);
  Coin(c);
  StartTimer(c);
}

void zbl_Object_obj_block_multicoin_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_Alarm_1", self, other);
  EndBounce(c, 2);
}

void zbl_Object_obj_block_multicoin_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_Alarm_2", self, other);
  c.set(V_cointime, 2);
}

void zbl_Object_obj_block_multicoin_morvel_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_morvel_Create_0", self, other);
  MultiCoinCreate(c);
}

// Coins while the timer runs; the first bump after it gives no coin but the mushroom.
void zbl_Object_obj_block_multicoin_morvel_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_morvel_Other_10", self, other);
  if (!StartTimer(c) && NumberIs(c.get(V_cointime), 2)) c.set(V_cointime, 3);
  if (c.get(V_cointime) < Value(2)) Coin(c);
}

void zbl_Object_obj_block_multicoin_morvel_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_morvel_Alarm_1", self, other);
  if (EndBounce(c, 3)) c.setOf(game::Make(c, c.get(V_x).real(), c.get(V_y).real(), obj_powerupsprout), V_sprite_index, spr_mushroom);
}

void zbl_Object_obj_block_multicoin_morvel_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_multicoin_morvel_Alarm_2", self, other);
  c.set(V_cointime, 2);
}

// ---------------------------------------------------------------------------------------------
// Coin-chain block

void zbl_Object_obj_block_coinchain_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_coinchain_Create_0", self, other);
  blocks::AtRest(c, 0.15);
}

// The bump lets nothing out: the chain comes when the bounce ends.
void zbl_Object_obj_block_coinchain_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_coinchain_Other_10", self, other);
}

void zbl_Object_obj_block_coinchain_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_coinchain_Alarm_1", self, other);
  blocks::PutBack(c);
  game::Make(c, c.get(V_x).real(), c.get(V_y).real(), obj_coinchain);
  Used(c);
}

// ---------------------------------------------------------------------------------------------
// Triple block: three cells, each with its own coin or item.

void zbl_Object_obj_block_triple_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_triple_Create_0", self, other);
  NothingInTriple(c);
  c.setOf(blocks::AtRest(c, 0), V_image_xscale, kTripleCells);
}

void zbl_Object_obj_block_triple_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_triple_Other_10", self, other);
  for (int i = 0; i < kTripleCells; ++i)
    if (NumberIs(c.getAt(V_sprout, i), kNothing)) Coin(c, 16.0 * i);
}

void zbl_Object_obj_block_triple_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_triple_Alarm_1", self, other);
  blocks::PutBack(c);
  for (int i = 0; i < kTripleCells; ++i) {
    Value sprout = c.getAt(V_sprout, i);
    if (!NumberIs(sprout, kNothing)) SproutItem(c, sprout, 16.0 * i);
  }
  c.set(V_image_index, 1);
}

// ---------------------------------------------------------------------------------------------
// Hidden blocks: a jump up into them from below reveals them, already bumped.

void zbl_Object_obj_block_hidden_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_hidden_Create_0", self, other);
  c.set(V_sprout, kNothing);
}

void zbl_Object_obj_block_hidden_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_hidden_Collision_0", self, other);
  if (!blocks::CameUpFromBelow(c)) return;
  blocks::BouncingInPlace(c, obj_block, c.get(V_sprout), true);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_block_triple_hidden_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_triple_hidden_Create_0", self, other);
  NothingInTriple(c);
}

void zbl_Object_obj_block_triple_hidden_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_triple_hidden_Collision_0", self, other);
  if (!blocks::CameUpFromBelow(c)) return;
  blocks::BouncingInPlace(c, obj_block_triple, c.get(V_sprout), true);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// The coin out of a bumped block: counted at once, replaced by the score on its way down.

void zbl_Object_obj_blockcoin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockcoin_Create_0", self, other);
  Code::setGlobal(V_coins, Code::global(V_coins).real() + 1);
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, -4);
  c.set(V_gravity, 0.125);
  Play(c, snd_coin);
}

void zbl_Object_obj_blockcoin_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockcoin_Step_0", self, other);
  double x = c.get(V_x).real(), top = c.get(V_ystart).real() - 16;
  if (!(c.get(V_y) > Value(top) && game::Above(c.get(V_vspeed), 0))) return;
  c.userEventOf(game::Make(c, x, top, obj_score), 0);
  game::Make(c, x + 8, top - 8, obj_sparkletrail);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// The coin chain: a coin (a brick in a switch period) in every cell it runs through, steered by
// the arrow keys.

namespace {

constexpr int32_t kLeftKey = 37, kUpKey = 38, kRightKey = 39, kDownKey = 40;

double Snapped(Code& c, int32_t var) { return c.call(F_round, {c.get(var).real() / kCell}).real() * kCell; }

void LayPiece(Code& c, double x, double y) {
  Value frame = c.get(V_image_index);
  if (NumberIs(c.get(V_sprite_index), spr_brick)) {
    c.setOf(game::Make(c, x, y, obj_brick), V_image_index, frame);
  } else if (!game::AtPoint(c, x + 8, y + 8, obj_coin)) {
    c.setOf(game::Make(c, x, y, obj_coin), V_image_index, frame);
  }
}

// A wall in the next cell of the direction (going down, a top to stand on is one).
bool WallAhead(Code& c, double x, double y, double direction) {
  struct Look {
    double direction, dx, dy;
    int32_t wall;
  };
  const Look looks[] = {{0, 24, 8, obj_solid}, {90, 8, -8, obj_solid}, {180, -8, 8, obj_solid}, {270, 8, 24, obj_solidtop}};
  for (const Look& l : looks)
    if (NumberIs(Value(direction), l.direction))
      return game::AtPoint(c, x + l.dx, y + l.dy, l.wall);
  return false;
}

}  // namespace

void zbl_Object_obj_coinchain_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Create_0", self, other);
  c.set(V_vspeed, -1);
  c.set(V_image_speed, 0.15);
  c.set(V_nextdir, 90);
  Play(c, snd_sprout);
  c.setAlarm(0, kCell);
  c.setAlarm(1, kCell);
  c.setAlarm(2, 513);
}

void zbl_Object_obj_coinchain_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Alarm_1", self, other);
  c.set(V_depth, -2);
}

void zbl_Object_obj_coinchain_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Alarm_0", self, other);
  double x = Snapped(c, V_x), y = Snapped(c, V_y);
  c.set(V_x, x);
  c.set(V_y, y);
  Value direction = c.get(V_nextdir);
  c.set(V_direction, direction);
  LayPiece(c, x, y);
  if (WallAhead(c, x, y, direction.real())) {
    c.call(F_instance_destroy);
    return;
  }
  c.setAlarm(0, kCell);
}

void zbl_Object_obj_coinchain_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Step_2", self, other);
  bool bricks = NumberIs(c.of(obj_levelmanager, V_switchon), 1);
  c.set(V_sprite_index, bricks ? spr_brick : spr_coin);
  const struct {
    int32_t key;
    double direction;
  } keys[] = {{kUpKey, 90}, {kDownKey, 270}, {kLeftKey, 180}, {kRightKey, 0}};
  for (const auto& k : keys) {
    if (!c.call(F_keyboard_check_pressed, {k.key}).truth()) continue;
    c.set(V_nextdir, k.direction);
    return;
  }
}

void zbl_Object_obj_coinchain_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Alarm_2", self, other);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_coinchain_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coinchain_Other_0", self, other);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// Winged block: a flying solid question block, circling or steered by the path markers; a jump
// into it from below turns it into a bumped question block.

namespace {

// The last rotation marker under the block sets its motion.
void TakeRotation(Code& c) {
  game::Box b = game::BoxOf(c);
  for (const game::CircleMarker& m : game::kCircleMarkers) {
    if (!game::InRect(c, b.left, b.top, b.right, b.bottom, m.marker)) continue;
    c.set(V_speed, 1);
    c.set(V_direction, m.direction);
    c.set(V_type, m.type);
  }
}

}  // namespace

void zbl_Object_obj_block_winged_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Create_0", self, other);
  c.set(V_sprout, kNothing);
  c.set(V_image_speed, 0.15);
  c.set(V_type, 0);
}

void zbl_Object_obj_block_winged_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Other_4", self, other);
  TakeRotation(c);
}

void zbl_Object_obj_block_winged_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Step_0", self, other);
  if (!blocks::JumpedAtUnderside(c)) return;
  Value block = blocks::BouncingInPlace(c, obj_block, c.get(V_sprout), true);
  c.setOf(block, V_sprite_index, spr_qblock_winged);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_block_winged_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Step_2", self, other);
  Value type = c.get(V_type);
  if (NumberIs(type, 1)) c.add(V_direction, -game::kCircleTurn);
  if (NumberIs(type, 2)) c.add(V_direction, game::kCircleTurn);
  game::CarryPlayer(c, true);
  game::PushSideways(c);
}

void zbl_Object_obj_block_winged_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Collision_424", self, other);
  game::PushByArrow(c, obj_up);
}

void zbl_Object_obj_block_winged_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Collision_425", self, other);
  game::PushByArrow(c, obj_down);
}

void zbl_Object_obj_block_winged_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Collision_426", self, other);
  game::PushByArrow(c, obj_left);
}

void zbl_Object_obj_block_winged_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_winged_Collision_427", self, other);
  game::PushByArrow(c, obj_right);
}

// ---------------------------------------------------------------------------------------------
// Spiked block: spikes turning round the block; hit from below while they stand on top, it turns
// into a bumped question block.

namespace {

constexpr double kSpikeHurt = 3;

bool ShortSide(double frame) { return NumberIs(Value(frame), 1) || NumberIs(Value(frame), 3); }

// The one-pixel strip outside the spiked side, without its corners.
bool PlayerOnSpikes(Code& c, double frame) {
  game::Box b = game::BoxOf(c);
  switch (int(frame + 0.5)) {
    case 0:
      return !NumberIs(Code::global(V_vuruz), 2) && blocks::PlayerIn(c, b.left + 1, b.top - 1, b.right - 1, b.top - 1);
    case 1:
      return blocks::PlayerIn(c, b.right + 1, b.top + 1, b.right + 1, b.bottom - 1);
    case 2:
      return blocks::PlayerIn(c, b.left + 1, b.bottom + 1, b.right - 1, b.bottom + 1);
    case 3:
      return blocks::PlayerIn(c, b.left - 1, b.top + 1, b.left - 1, b.bottom - 1);
    default:
      return false;
  }
}

}  // namespace

void zbl_Object_obj_block_spiked_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_spiked_Create_0", self, other);
  c.set(V_sprout, kNothing);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 100);
}

// The spikes move on; a player standing on the block is thrown off.
void zbl_Object_obj_block_spiked_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_spiked_Alarm_0", self, other);
  double frame = c.get(V_image_index).real() + 1;
  c.set(V_image_index, frame);
  c.setAlarm(0, ShortSide(frame) ? 16 : 100);
  game::Box b = game::BoxOf(c);
  if (!blocks::PlayerIn(c, b.left, b.top - 5, b.right, b.top)) return;
  c.with(obj_zazev, [&] {
    if (!game::Below(c.get(V_state), 2)) return;
    c.set(V_hspeed, 1.5);
    c.set(V_vspeed, -4);
  });
}

void zbl_Object_obj_block_spiked_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_block_spiked_Step_0", self, other);
  double frame = c.get(V_image_index).real();
  if (NumberIs(Value(frame), 0) && blocks::JumpedAtUnderside(c)) {
    blocks::BouncingInPlace(c, obj_block, c.get(V_sprout), true);
    c.call(F_instance_destroy);
    return;
  }
  if (!PlayerOnSpikes(c, frame)) return;
  game::Hit(c, obj_zazev, kSpikeHurt);
}
