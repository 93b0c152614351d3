// Game code of the builder's test fixture, written only against the game interface and its GameIds.h.
#include "GameIds.h"
#include "runner/core/Interface/Game_Interface.h"

// scr_hello(a, b): returns a + b and keeps the call stack it sees in global.stack.
void zbl_Script_scr_hello(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  GameFrame frame("zbl_Script_scr_hello");
  frame.Line(1);
  LocalValue sum;
  if (argc >= 2) RValue_Add(sum.ptr(), args[0], args[1]);
  frame.Line(2);
  LocalValue stack;
  Game_Call(self, other, stack.ptr(), F_debug_get_callstack);
  Global_Set(V_stack, stack.ptr());
  Value_Copy(result, sum.ptr());
}

// Step: global.score = scr_hello(2, 3), called through the function table.
void zbl_Object_obj_player_Step_0(CInstance* self, CInstance* other) {
  GameFrame frame("zbl_Object_obj_player_Step_0");
  frame.Line(4);
  LocalValue two(2), three(3), sum;
  Game_Call(self, other, sum.ptr(), F_scr_hello, {two.ptr(), three.ptr()});
  Global_Set(V_score, sum.ptr());
}

// Create: global.score = scr_hello(global.score, 10), called directly.
void zbl_Object_obj_player_Create_0(CInstance* self, CInstance* other) {
  GameFrame frame("zbl_Object_obj_player_Create_0");
  frame.Line(1);
  LocalValue score, ten(10);
  Global_Get(V_score, score.ptr());
  Game_CallScript(zbl_Script_scr_hello, self, other, score.ptr(), {score.ptr(), ten.ptr()});
  Global_Set(V_score, score.ptr());
}

// The other entries of the fixture's code table do nothing.
void zbl_Object_obj_player_Collision_0(CInstance*, CInstance*) {}
void zbl_Object_obj_solid_Alarm_3(CInstance*, CInstance*) {}
void zbl_Timeline_tl_intro_0(CInstance*, CInstance*) {}
void zbl_Timeline_tl_intro_30(CInstance*, CInstance*) {}
void zbl_Timeline_tl_intro_60(CInstance*, CInstance*) {}
void zbl_RoomCC_rm_first_5_Create(CInstance*, CInstance*) {}
void zbl_RoomCC_rm_first_12_Create(CInstance*, CInstance*) {}
