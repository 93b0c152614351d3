// Expanding platforms: a block whose four blocks slide out into a run of five cells and back on a
// timer, sideways, upright, or the one then the other; the blocks hold and push the player.
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kWait = 60;   // steps closed or open
constexpr double kSlide = 32;  // steps of a slide

// Where myblock1 to myblock4 stand in the open run, in cells, and how fast they slide out.
constexpr double kOpenAt[] = {1, -1, 2, -2};
constexpr double kOutSpeed[] = {0.5, -0.5, 1, -1};

enum class Axis { kAcross, kUpright };
enum class Move { kOut, kOpen, kBack, kClosed };

// One phase along the axis: the blocks' speeds (out, stopped, back) and, when a slide ends, their
// exact places; then the alarm of the next phase. A block that no longer exists is skipped.
void Phase(Code& c, Axis axis, Move move, int32_t next) {
  int32_t speedVar = axis == Axis::kAcross ? V_hspeed : V_vspeed;
  int32_t placeVar = axis == Axis::kAcross ? V_x : V_y;
  double home = c.get(placeVar).real();
  const int32_t blocks[] = {V_myblock1, V_myblock2, V_myblock3, V_myblock4};
  for (int i = 0; i < 4; ++i) {
    Value block = c.get(blocks[i]);
    if (!game::Found(block) || !game::Exists(c, block)) continue;
    double speed = move == Move::kOut ? kOutSpeed[i] : move == Move::kBack ? -kOutSpeed[i] : 0;
    c.setOf(block, speedVar, speed);
    if (move == Move::kOpen) c.setOf(block, placeVar, home + 16 * kOpenAt[i]);
    if (move == Move::kClosed) c.setOf(block, placeVar, home);
  }
  bool sliding = move == Move::kOut || move == Move::kBack;
  c.setAlarm(next, sliding ? kSlide : kWait);
}

void MakeBlocks(Code& c) {
  c.set(V_image_speed, 0);
  for (int32_t block : {V_myblock3, V_myblock4, V_myblock1, V_myblock2})
    c.set(block, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_expandplatblock}));
  c.setAlarm(0, kWait);
}

// A block at a whole vertical speed holds a player standing on it.
void Hold(Code& c) {
  if (!riding::Carries(c)) return;
  double vspeed = c.get(V_vspeed).real();
  if (!(Value(vspeed) == Value(std::floor(vspeed)))) return;
  riding::Lift(c);
}

// A block sliding sideways at full speed pushes a player in its way.
void Shove(Code& c) {
  Value hspeed = c.get(V_hspeed);
  if (NumberIs(hspeed, 1) || NumberIs(hspeed, -1)) riding::PushSideways(c);
}

}  // namespace

void zbl_Object_obj_expandplatform_h_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_h_Create_0", self, other);
  MakeBlocks(c);
}

void zbl_Object_obj_expandplatform_h_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_h_Alarm_0", self, other);
  Phase(c, Axis::kAcross, Move::kOut, 1);
}

void zbl_Object_obj_expandplatform_h_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_h_Alarm_1", self, other);
  Phase(c, Axis::kAcross, Move::kOpen, 2);
}

void zbl_Object_obj_expandplatform_h_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_h_Alarm_2", self, other);
  Phase(c, Axis::kAcross, Move::kBack, 3);
}

void zbl_Object_obj_expandplatform_h_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_h_Alarm_3", self, other);
  Phase(c, Axis::kAcross, Move::kClosed, 0);
}

void zbl_Object_obj_expandplatform_v_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_v_Create_0", self, other);
  MakeBlocks(c);
}

void zbl_Object_obj_expandplatform_v_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_v_Alarm_0", self, other);
  Phase(c, Axis::kUpright, Move::kOut, 1);
}

void zbl_Object_obj_expandplatform_v_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_v_Alarm_1", self, other);
  Phase(c, Axis::kUpright, Move::kOpen, 2);
}

void zbl_Object_obj_expandplatform_v_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_v_Alarm_2", self, other);
  Phase(c, Axis::kUpright, Move::kBack, 3);
}

void zbl_Object_obj_expandplatform_v_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_v_Alarm_3", self, other);
  Phase(c, Axis::kUpright, Move::kClosed, 0);
}

void zbl_Object_obj_expandplatform_hv_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Create_0", self, other);
  MakeBlocks(c);
}

void zbl_Object_obj_expandplatform_hv_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_0", self, other);
  Phase(c, Axis::kAcross, Move::kOut, 1);
}

void zbl_Object_obj_expandplatform_hv_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_1", self, other);
  Phase(c, Axis::kAcross, Move::kOpen, 2);
}

void zbl_Object_obj_expandplatform_hv_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_2", self, other);
  Phase(c, Axis::kAcross, Move::kBack, 3);
}

void zbl_Object_obj_expandplatform_hv_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_3", self, other);
  Phase(c, Axis::kAcross, Move::kClosed, 4);
}

void zbl_Object_obj_expandplatform_hv_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_4", self, other);
  Phase(c, Axis::kUpright, Move::kOut, 5);
}

void zbl_Object_obj_expandplatform_hv_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_5", self, other);
  Phase(c, Axis::kUpright, Move::kOpen, 6);
}

void zbl_Object_obj_expandplatform_hv_Alarm_6(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_6", self, other);
  Phase(c, Axis::kUpright, Move::kBack, 7);
}

void zbl_Object_obj_expandplatform_hv_Alarm_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatform_hv_Alarm_7", self, other);
  Phase(c, Axis::kUpright, Move::kClosed, 0);
}

void zbl_Object_obj_expandplatblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatblock_Create_0", self, other);
  c.set(V_image_speed, 0);
}

void zbl_Object_obj_expandplatblock_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_expandplatblock_Step_2", self, other);
  if (!riding::PlayerNear(c, std::fabs(c.get(V_hspeed).real()), 5)) return;
  Hold(c);
  Shove(c);
}
