// The pipe enemy generator: every 200 steps, from step 100, a goomba, koopa or spiny slides out
// sideways behind the scenery, held at the pipe's height for 30 steps, then let go.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr int kMostActive = 5;  // spawns only while at most this many of the kind are active
constexpr double kBehind = 10;  // the depth while sliding out

// The object of the kind `enemy` names; -1 for no kind.
int32_t KindOf(Code& c) {
  Value enemy = c.get(V_enemy);
  if (NumberIs(enemy, 1)) return obj_goomba;
  if (NumberIs(enemy, 2)) return obj_koopa;
  if (NumberIs(enemy, 3)) return obj_spiney;
  if (NumberIs(enemy, 4)) return c.call(F_choose, {obj_goomba, obj_koopa, obj_spiney}).integer();
  return -1;
}

// An `enemy` that names no kind spawns nothing; said once.
void ReportNoKind(Code& c) {
  if (NumberIs(c.get(V_warned), 1)) return;
  c.set(V_warned, 1);
  c.call(F_show_debug_message,
         {"Pipe enemy generator: enemy " + c.get(V_enemy).text() + " is no kind (1 to 4); nothing spawns"});
}

void Spawn(Code& c, int32_t kind) {
  double type = c.get(V_type).real();
  Value spawned = c.call(F_instance_create, {c.get(V_x).real() + 8 + type, c.get(V_y).real() + 16, kind});
  c.set(V_newenemy, spawned);
  c.setOf(spawned, V_hspeed, 0.5 * type);
  // The goomba's origin is its left edge, the others' their middle.
  if (kind == obj_goomba) c.setOf(spawned, V_x, c.of(spawned, V_x).real() - 8);
  c.setOf(spawned, V_depth, kBehind);
  c.setAlarm(1, 30);
  c.setAlarm(2, 1);
}

}  // namespace

void zbl_Object_obj_pipeenemygenerator_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pipeenemygenerator_Create_0", self, other);
  c.set(V_type, -1);
  c.set(V_enemy, 1);
  c.set(V_warned, 0);
  c.setAlarm(0, 100);
}

void zbl_Object_obj_pipeenemygenerator_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pipeenemygenerator_Alarm_0", self, other);
  c.setAlarm(0, 200);
  int32_t kind = KindOf(c);
  if (kind < 0) {
    ReportNoKind(c);
    return;
  }
  c.set(V_myenemy, kind);
  if (c.call(F_instance_number, {kind}).real() <= kMostActive) Spawn(c, kind);
}

// Let go: in front again, on its own.
void zbl_Object_obj_pipeenemygenerator_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pipeenemygenerator_Alarm_1", self, other);
  c.with(c.get(V_newenemy), [&] { c.set(V_depth, 0); });
}

// Held at the pipe's height while still behind; gone when it slid out wholly outside the view.
void zbl_Object_obj_pipeenemygenerator_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pipeenemygenerator_Alarm_2", self, other);
  Value spawned = c.get(V_newenemy);
  c.call(F_instance_activate_object, {spawned});
  double height = c.get(V_y).real() + 16;
  bool again = false;
  c.with(spawned, [&] {
    if (game::OutsideView(c)) {
      c.call(F_instance_destroy);
      return;
    }
    c.set(V_y, height);
    c.set(V_vspeed, 0);
    again = NumberIs(c.get(V_depth), kBehind);
  });
  if (again) c.setAlarm(2, 1);
}
