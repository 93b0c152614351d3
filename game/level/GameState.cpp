// The game-wide state: its start values, the reset before a play, and leaving a played level.
#include "game/common/Script.h"

using game::Script;
using game::Value;

namespace {

constexpr double kNone = -4;
constexpr int32_t kControlKey = 17;  // vk_control
constexpr double kSideQuests = 6;

void Set(int32_t global, const Value& v) { Script::setGlobal(global, v); }

}  // namespace

void zbl_Script_scr_init_globals(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_init_globals", self, other, result, argc, args);
  Set(V_coins, 0);
  s.set(V_health, 25);
  s.set(V_score, 0);
  Set(V_ammo, 0);
  Set(V_zazevstart, 0);
  Set(V_clear, 0);
  Set(V_powerup, 1);
  Set(V_checkpoint_x, kNone);
  Set(V_checkpoint_y, kNone);
  Set(V_checkpoint_section, "Main");
  Set(V_post_section, "");
  Set(V_postchange, -1);
  Set(V_postx, 0);
  Set(V_posty, 0);
  Set(V_vuruz, 0);
  Set(V_ycolor, 0);
  Set(V_died, 0);
  Set(V_star, 0);
  Set(V_onoffblock, 0);
  Set(V_onoffblockprev, 0);
  Set(V_waterlevelprev, -1);
  Set(V_leveldata, kNone);
  Set(V_level_list, kNone);
  Set(V_levelname, "");
  // Never looked up under this name: the main menu sets "Main" before any section is read.
  Set(V_section, "MAIN");
  Set(V_gamemode, 0);
  Set(V_challenge, 0);
  Set(V_challenge_count, 0);
  Set(V_pswitch, 0);
  Script::setGlobalAt(V_rememberview, 0, 0);
  Script::setGlobalAt(V_rememberview, 1, 0);
  Set(V_shallihold, 0);
  // The six side quests, all open; their progress lasts only while the program runs.
  Set(V_sidequests, s.call(F_array_create, {kSideQuests, 0}));
}

void zbl_Script_scr_clearvars(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_clearvars", self, other, result, argc, args);
  Set(V_zazevstart, 0);
  Set(V_carrieditem, kNone);
  Set(V_carriedsprite, kNone);
  Set(V_shallihold, 0);
  Set(V_star, 0);
  // The on/off state of the last checkpoint.
  Set(V_onoffblock, Script::global(V_onoffblockprev));
  Set(V_waterlevelprev, -1);
  Set(V_died, 0);
  Set(V_vuruz, 0);
  Set(V_postchange, -1);
  s.set(V_health, 25);
  Set(V_ammo, 0);
  Set(V_clear, 0);
  s.set(V_score, 0);
  Set(V_coins, 0);
  Set(V_checkpoint_x, kNone);
  Set(V_checkpoint_y, kNone);
  Set(V_checkpoint_section, "Main");
  Set(V_post_section, "");
}

// Leaves a played level: for the editor when the play started there, else for the main menu.
void zbl_Script_scr_return(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_return", self, other, result, argc, args);
  if (s.call(F_keyboard_check, {kControlKey}).truth()) s.call(F_keyboard_key_release, {kControlKey});
  s.call(F_io_clear);
  s.call(F_keyboard_unset_map);
  Set(V_powerup, 1);
  if (game::NumberIs(Script::global(V_gamemode), 0)) {
    Script::setGlobalAt(V_rememberview, 0, s.getAt(V_view_xview, 0));
    Script::setGlobalAt(V_rememberview, 1, s.getAt(V_view_yview, 0));
    s.call(F_room_goto, {rm_editor});
  } else {
    s.call(F_room_goto, {rm_mainmenu});
  }
}
