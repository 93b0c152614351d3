// The level-start banner: a black screen with "Level Start!" or a remark after a death.
#include "game/common/Script.h"

using game::Code;
using game::Value;

void zbl_Object_obj_zazevstart_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazevstart_Create_0", self, other);
  // Two alarms time the banner: 15 steps until alarm 0 shows it, then 60 more until alarm 1
  // removes it, 75 in all.
  c.setAlarm(0, 15);
  Code::setGlobal(V_coins, 0);
  c.set(V_score, 0);
  c.set(V_mode, 0);
  c.set(V_text, "Level Start!");
  // Unless the global is exactly 1, the defaults set above stand: mode 0 and "Level Start!".
  if (!game::NumberIs(Code::global(V_died), 1)) return;
  if (game::NumberIs(Code::global(V_levelmusic), snd_horror)) {
    // Mode 1 does nothing but turn the text red in Draw_64.
    c.set(V_mode, 1);
    c.set(V_text, c.call(F_choose, {"Oh no!", "Ha ha, just what I needed!", "Alright then!", "Help me beat Zovivu!",
                                    "Save the princess!", "Oh, no no no!", "Lucky!"}));
  } else {
    c.set(V_text, c.call(F_choose, {"Better luck next time!", "You can do it!", "Whoops...", "That looked painful!",
                                    "Ouch!", "Dang it!", "What the heck?", "Was that a glitch?", "Git gud.",
                                    "What happened?", "Oops."}));
  }
}

void zbl_Object_obj_zazevstart_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazevstart_Alarm_0", self, other);
  c.set(V_visible, 1);
  c.setAlarm(1, 60);
}

void zbl_Object_obj_zazevstart_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazevstart_Alarm_1", self, other);
  // Any deactivated instances wake before the banner destroys itself, since no later event of this
  // instance will run to do it.
  c.call(F_instance_activate_all);
  c.setOf(obj_persistent, V_done, 0);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_zazevstart_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazevstart_Draw_0", self, other);
  c.call(F_draw_clear, {0});
}

void zbl_Object_obj_zazevstart_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazevstart_Draw_64", self, other);
  bool red = game::NumberIs(c.get(V_mode), 1);
  c.call(F_draw_set_halign, {1});
  c.call(F_draw_set_font, {Code::global(V_font)});
  // GameMaker keeps red in the lowest byte of a colour, so 255 is pure red. The colour and
  // alignment are global drawing state, so white (16777215) and left alignment (0) are put back
  // for whatever draws next.
  if (red) c.call(F_draw_set_colour, {255});
  c.call(F_draw_text_transformed, {192, 100, c.get(V_text), 2, 2, 0});
  if (red) c.call(F_draw_set_colour, {16777215});
  c.call(F_draw_set_halign, {0});
}
