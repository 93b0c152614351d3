// The shoe: lying in the level (a carriable item the player mounts from above) and ridden.
#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kShift;
using game::kSpace;
using game::kWhite;

namespace {

// Turns a lying obj_getshoe into a ridden obj_raroreshoe and back; the two are separate instances,
// so the colour crosses over in the global V_ycolor. In its end step the ridden shoe looks up an
// anchor, copies its position and hides it, then draws rider and shoe itself. With the player as
// anchor it also runs the colour's ability and watches for the dismount key. The alarms supply the
// walking bob and the flight sound. Its Destroy event frees the player's hands, so a ride has to
// end by destroying the shoe.
constexpr double kRiding = 2;
constexpr double kRiderHolding = 3;
constexpr int32_t kBobGap = 2;
constexpr int32_t kFlutterGap = 15;
constexpr double kStomping = 2, kFlying = 3;
// Alarm 0 steps through these with a literal 10 as the length, so a change in the count has to be
// made there too. The last entry is 0 and the first 1, so the cycle wraps without a jump.
const double kBob[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
// The shoe's sprite for each colour of global.ycolor.
const int32_t kColours[] = {spr_raroreshoe, spr_zavodashoe, spr_vazereshoe, spr_zudazoshoe};

using game::Play;

// The sprite of the colour in global.ycolor; anything but 1 to 3 keeps the plain shoe.
void DressByColour(Code& c) {
  Value colour = Code::global(V_ycolor);
  for (int32_t i = 1; i < 4; ++i)
    if (NumberIs(colour, i)) c.set(V_sprite_index, kColours[i]);
}

// Whom the ridden shoe follows: the player, else one of the proxies that carry the ride.
int32_t Anchor(Code& c) {
  for (int32_t object : {obj_zazev, obj_warpzazev, obj_warpnoteblock, obj_jumpspawn})
    if (Exists(c, object)) return object;
  return game::kNoone;
}

// The colour's ability: one stomp box per landing, or flight while Shift is held on the way down.
void UseAbility(Code& c, const Value& state) {
  Value colour = Code::global(V_ycolor);
  if (NumberIs(colour, kStomping)) {
    // A landing shows as state 2 in the last step and another state now: for 2, 2, 0 the box
    // appears at the 0, and the step after compares 0 with 0.
    if (NumberIs(c.get(V_stateprev), 2) && !NumberIs(state, 2)) c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_stomp});
    c.set(V_stateprev, state);
    return;
  }
  if (!NumberIs(colour, kFlying)) return;
  if (!c.call(F_keyboard_check, {kShift}).truth() || !NumberIs(c.of(obj_zazev, V_isswim), 0)) {
    c.set(V_flying, 0);
    return;
  }
  // Flight starts while the player falls, but the -2 set below does not end it, as this test
  // guards the start alone. Alarm 1 fires a step later for the first flutter sound.
  if (NumberIs(c.get(V_flying), 0) && c.of(obj_zazev, V_vspeed) > Value(0)) {
    c.set(V_flying, 1);
    c.setAlarm(1, 1);
  }
  if (!NumberIs(c.get(V_flying), 1)) return;
  c.with(obj_zazev, [&] {
    // Inside with, the box is the player's. A solid in the 3 pixels above the head leaves the
    // speed alone, so the climb of 2 pixels a step does not press into a ceiling.
    double top = c.real(V_bbox_top);
    Value ceiling =
        game::RectFind(c, c.get(V_bbox_left), top - 3, c.get(V_bbox_right), top, obj_solid, true);
    if (!ceiling.truth()) c.set(V_vspeed, -2);
  });
}

void RideWithPlayer(Code& c) {
  c.set(V_x, c.of(obj_zazev, V_x));
  c.set(V_y, c.of(obj_zazev, V_y).real() + 16);
  c.with(obj_zazev, [&] {
    c.set(V_visible, 0);
    c.set(V_holding, kRiderHolding);
    c.set(V_stompstyle, 1);
  });
  Value state = c.of(obj_zazev, V_state);
  bool flying = NumberIs(Code::global(V_ycolor), kFlying) && NumberIs(c.get(V_flying), 1);
  if (NumberIs(state, 0))
    c.set(V_image_index, 0);
  else if (NumberIs(state, 1) || flying)
    c.set(V_image_speed, 0.15);
  else
    c.set(V_image_index, 1);
  UseAbility(c, state);
  c.set(V_depth, -5);
  if (c.call(F_keyboard_check_pressed, {kSpace}).truth()) c.userEvent(0);
}

void RideWithProxy(Code& c, int32_t proxy) {
  c.set(V_x, c.of(proxy, V_x));
  c.set(V_y, c.of(proxy, V_y).real() + 16);
  c.setOf(proxy, V_visible, 0);
  if (proxy == obj_warpzazev) {
    // The pipe traveller's speed is 3 while it is hidden inside the ground. Its own V_visible
    // can't tell this here, because it was cleared just above.
    c.set(V_visible, NumberIs(c.of(proxy, V_speed), 3) ? 0 : 1);
    c.set(V_depth, 11);
  } else {
    c.set(V_depth, -5);
  }
}

// A lying shoe left beside a wall is pushed out of it, first leftward, then rightward; never
// further than the room is wide.
void PushOutOfWalls(Code& c) {
  double limit = c.real(V_room_width);
  // The box is read anew at each test, as moving V_x shifts it. Leaving out 4 pixels at top and
  // bottom keeps floor and ceiling from counting as walls.
  auto touching = [&](int32_t edge) {
    return c.call(F_collision_line, {c.get(edge), c.real(V_bbox_top) + 4, c.get(edge), c.real(V_bbox_bottom) - 4,
                                     obj_solid, true, false})
        .truth();
  };
  for (double moved = 0; moved < limit && touching(V_bbox_right); ++moved) c.set(V_x, c.real(V_x) - 1);
  for (double moved = 0; moved < limit && touching(V_bbox_left); ++moved) c.set(V_x, c.real(V_x) + 1);
}

void DrawRider(Code& c, double x, double y, double direct, const Value& alpha) {
  Value duck = c.script(zbl_Script_scr_zazevduck);
  c.call(F_draw_sprite_ext, {duck, 0, x, y, direct, 1, 0, kWhite, alpha});
}

void DrawShoe(Code& c, const Value& frame, double x, double y, double direct) {
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), frame, x, y, direct, 1, 0, kWhite, 1});
}

}  // namespace

// Mount: only with empty hands and not already riding.
void zbl_Object_obj_getshoe_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_getshoe_Other_11", self, other);
  if (!Exists(c, obj_zazev)) return;
  if (!NumberIs(c.of(obj_zazev, V_holding), 0) || !NumberIs(c.of(obj_zazev, V_visible), 1)) return;
  double x = c.real(V_x), y = c.real(V_y);
  // A shoe at (100, 200) puts the player at (108, 184); the ridden shoe then takes the player's x
  // and y + 16, so it sits at (108, 200). The dismount subtracts the 8 again.
  c.setOf(obj_zazev, V_x, x + 8);
  c.setOf(obj_zazev, V_y, y - 16);
  c.setOf(obj_zazev, V_holding, kRiderHolding);
  // The colour has to be in the global before the ridden shoe is created, because its Create event
  // picks the sprite from it.
  Value sprite = c.get(V_sprite_index);
  for (int32_t i = 0; i < 4; ++i)
    if (NumberIs(sprite, kColours[i])) Code::setGlobal(V_ycolor, i);
  Play(c, snd_magic);
  c.call(F_instance_create, {x, y, obj_raroreshoe});
  c.call(F_instance_create, {x + 8, y, obj_statuesmoke});
  c.call(F_instance_destroy);
}

void zbl_Object_obj_getshoe_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_getshoe_Draw_0", self, other);
  double direct = c.real(V_direct);
  // A scale of -1 mirrors the sprite about its origin, so a shoe at x 100 is drawn from 100 when
  // V_direct is 1 and from 116 when it is -1.
  double x = c.call(F_round, {c.get(V_x)}).real() + 8 - 8 * direct;
  DrawShoe(c, c.get(V_image_index), x, c.real(V_y), direct);
}

void zbl_Object_obj_raroreshoe_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Create_0", self, other);
  Code::setGlobal(V_vuruz, kRiding);
  c.set(V_image_speed, 0);
  c.set(V_offset, 0);
  c.set(V_offsetnext, 0);
  c.setAlarm(0, kBobGap);
  c.set(V_stateprev, 0);
  c.set(V_flying, 0);
  DressByColour(c);
}

void zbl_Object_obj_raroreshoe_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Step_2", self, other);
  int32_t anchor = Anchor(c);
  if (anchor == obj_zazev)
    RideWithPlayer(c);
  else if (anchor != game::kNoone)
    RideWithProxy(c, anchor);
}

// The bob while walking: up to 5 pixels over a 20-step cycle.
void zbl_Object_obj_raroreshoe_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Alarm_0", self, other);
  if (Exists(c, obj_zazev) && NumberIs(c.of(obj_zazev, V_state), 1)) {
    int32_t next = c.get(V_offsetnext).integer();
    // From V_offsetnext 0 the offset becomes 1 and the index 1; at 9 the offset is 0 and the index
    // wraps to 0. An index outside the table reads entry 0.
    c.set(V_offset, kBob[next >= 0 && next < 10 ? next : 0]);
    c.set(V_offsetnext, next + 1 >= 10 ? 0 : next + 1);
  } else {
    c.set(V_offsetnext, 0);
    c.set(V_offset, 0);
  }
  c.setAlarm(0, kBobGap);
}

// The flutter of flight.
void zbl_Object_obj_raroreshoe_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Alarm_1", self, other);
  if (!NumberIs(c.get(V_flying), 1)) return;
  Play(c, snd_lick);
  c.setAlarm(1, kFlutterGap);
}

// Dismount: a lying shoe of the same colour under the player, who shows again.
void zbl_Object_obj_raroreshoe_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Other_10", self, other);
  Value shoe = c.call(F_instance_create, {c.real(V_x) - 8, c.get(V_y), obj_getshoe});
  bool player = Exists(c, obj_zazev);
  Value facing = player ? c.of(obj_zazev, V_direct) : Value();
  c.with(shoe, [&] {
    DressByColour(c);
    if (player) c.set(V_direct, facing);
    PushOutOfWalls(c);
    Play(c, snd_magic);
    c.call(F_instance_create, {c.real(V_x) + 8, c.get(V_y), obj_statuesmoke});
  });
  c.with(obj_zazev, [&] {
    c.set(V_visible, 1);
    c.set(V_stompstyle, 1);
  });
  c.call(F_instance_destroy);
}

// V_holding is cleared here rather than in the dismount, so any destroy of the shoe lets the
// player mount again.
void zbl_Object_obj_raroreshoe_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Destroy_0", self, other);
  Code::setGlobal(V_vuruz, 0);
  c.setOf(obj_zazev, V_holding, 0);
}

// The rider crouching in the shoe, drawn for the player or the proxy it follows.
void zbl_Object_obj_raroreshoe_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreshoe_Draw_0", self, other);
  c.set(V_yoffset, 0);
  int32_t anchor = Anchor(c);
  if (anchor == game::kNoone) return;
  double rx = c.call(F_round, {c.get(V_x)}).real(), y = c.real(V_y), lift = c.real(V_yoffset);
  // Returns before V_direct and V_isflashing are read, which the Create event of obj_jumpspawn
  // does not set; the offsets are those of facing 1.
  if (anchor == obj_jumpspawn) {
    c.call(F_draw_sprite, {c.script(zbl_Script_scr_zazevduck), 0, c.real(V_x) - 1, y - 27 - lift});
    c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), rx - 8, y});
    return;
  }
  double d = c.of(anchor, V_direct).real();
  bool flashing = anchor != obj_warpnoteblock && NumberIs(c.of(anchor, V_isflashing), 1);
  if (flashing) c.call(F_shader_set, {sha_invert});
  if (anchor == obj_zazev) {
    // Both parts rise together: at (100, 200) facing 1 with a bob of 5, the rider goes to (99,
    // 168) and the shoe to (92, 195).
    double bob = c.real(V_offset);
    DrawRider(c, rx - d, y - 27 - bob - lift, d, c.of(obj_zazev, V_image_alpha));
    DrawShoe(c, c.get(V_image_index), rx - 8 * d, y - bob, d);
  } else {
    DrawRider(c, rx - d, y - 27 - lift, d, 1);
    DrawShoe(c, anchor == obj_warpzazev ? Value(0) : c.get(V_image_index), rx - 8 * d, y, d);
  }
  if (flashing) c.call(F_shader_reset);
}
