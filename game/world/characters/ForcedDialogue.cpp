// Forced dialogue: an invisible trigger that talks to the player on first touch, turns the player
// toward the NPC it lies on (or its own centre), and is gone after its last page.
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/world/characters/Dialogue.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kPassedBy = 16;

bool OnNpc(Code& c) { return !NumberIs(c.get(V_npc), game::kNoone); }

// Where the player looks toward: the NPC, or the trigger's centre.
double Focus(Code& c) {
  if (OnNpc(c)) return c.of(c.get(V_npc), V_x).real();
  return (c.get(V_bbox_left).real() + c.get(V_bbox_right).real()) / 2;
}

}  // namespace

void zbl_Object_obj_forcedialouge_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_forcedialouge_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_ready, 0);
  c.set(V_box, game::kNoone);
  c.set(V_npc, game::kNoone);
  c.setAlarm(0, 2);
}

// A trigger the player has already passed when play begins never fires.
void zbl_Object_obj_forcedialouge_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_forcedialouge_Alarm_0", self, other);
  if (c.of(obj_levelmanager, V_x) > Value(c.get(V_bbox_right).real() + kPassedBy)) game::Destroy(c);
}

void zbl_Object_obj_forcedialouge_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_forcedialouge_Other_4", self, other);
  c.set(V_npc, c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_npc}));
}

// Talks once no other box is open, and keeps the player turned toward the speaker.
void zbl_Object_obj_forcedialouge_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_forcedialouge_Collision_0", self, other);
  if (NumberIs(c.get(V_ready), 0) && !game::Exists(c, obj_messagebox))
    dialogue::Open(c, OnNpc(c) ? c.of(c.get(V_npc), V_image_index) : Value(-1));
  double focus = Focus(c);
  c.setOf(game::kOther, V_direct, c.of(game::kOther, V_x) <= Value(focus) ? 1 : -1);
}

void zbl_Object_obj_forcedialouge_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_forcedialouge_Other_25", self, other);
  if (dialogue::NextPage(c)) return;
  dialogue::CloseBox(c);
  game::Destroy(c);
}
