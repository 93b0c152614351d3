// The goombas: the plain and rotten goomba, the hopping paragoomba that loses its wings, and the
// goomba floating in a bubble.
#include <initializer_list>
#include <vector>

#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

// Throws one body piece of spr_goomba_parts for each frame.
void Pieces(Code& c, std::initializer_list<int> frames) {
  std::vector<Value> args = {c.get(V_id), spr_goomba_parts};
  for (int f : frames) args.emplace_back(f);
  c.script(zbl_Script_scr_make_bodyparts, args);
}

}  // namespace

void zbl_Object_obj_goomba_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goomba_Create_0", self, other);
  game::StrollerContract(c, 0, 30);
}

void zbl_Object_obj_goomba_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goomba_Other_11", self, other);
  Pieces(c, {0, 1, 2, 2});
}

void zbl_Object_obj_goomba_rot_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goomba_rot_Create_0", self, other);
  game::StrollerContract(c, 0, 60);
}

void zbl_Object_obj_goomba_rot_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_goomba_rot_Other_11", self, other);
  Pieces(c, {4, 1, 5, 5});
}

// obj_paragoomba: walks like a goomba and hops -3, -5, -3 every 100 steps; jumptype is the phase.

void zbl_Object_obj_paragoomba_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_paragoomba_Create_0", self, other);
  game::StrollerContract(c, 0, 50);
  c.set(V_jumptype, 0);
  c.setAlarm(0, 100);
}

void zbl_Object_obj_paragoomba_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_paragoomba_Alarm_0", self, other);
  c.set(V_vspeed, -3);
  c.add(V_y, -1);
  c.set(V_sprite_index, spr_paragoomba2);
  c.set(V_jumptype, 1);
}

// The phases advance only on the ground (the vertical motion sets gravity 0 exactly there).
void zbl_Object_obj_paragoomba_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_paragoomba_Step_0", self, other);
  c.call(F_event_inherited);
  if (!game::NumberIs(c.get(V_gravity), 0)) return;
  Value phase = c.get(V_jumptype);
  if (game::NumberIs(phase, 3)) {
    c.set(V_jumptype, 0);
    c.set(V_sprite_index, spr_paragoomba);
  } else if (game::NumberIs(phase, 2)) {
    c.set(V_vspeed, -3);
    c.set(V_jumptype, 3);
    c.setAlarm(0, 100);
  } else if (game::NumberIs(phase, 1)) {
    c.set(V_vspeed, -5);
    c.set(V_jumptype, 2);
  }
}

// A hit that leaves 1 to 30 hit points takes the wings: a goomba with the paragoomba's motion
// and hit points replaces it.
void zbl_Object_obj_paragoomba_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_paragoomba_Other_10", self, other);
  c.call(F_event_inherited);
  Value hp = c.get(V_hp);
  if (!(hp > Value(0) && hp <= Value(30))) return;
  Value goomba = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_goomba});
  Value hspeed = c.get(V_hspeed), maxhp = c.get(V_maxhp);
  c.with(goomba, [&] {
    c.set(V_hspeed, hspeed);
    c.set(V_hp, hp);
    c.set(V_maxhp, maxhp);
  });
  Pieces(c, {3, 3});
  c.call(F_instance_destroy);
}

void zbl_Object_obj_paragoomba_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_paragoomba_Other_11", self, other);
  Pieces(c, {0, 1, 2, 2, 3, 3});
}

// obj_bubblegoomba: its pop releases a goomba walking the way the bubble drifted.
void zbl_Object_obj_bubblegoomba_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubblegoomba_Other_10", self, other);
  game::Play(c, snd_pop);
  Value goomba = c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y).real() + 8, obj_goomba});
  double walk = c.get(V_hspeed) < Value(0) ? -0.5 : 0.5;
  c.setOf(goomba, V_hspeed, walk);
  c.call(F_instance_destroy);
}
