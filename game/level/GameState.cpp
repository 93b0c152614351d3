// The game-wide state: its start values, the reset before a play, and leaving a played level.
#include "game/common/Keys.h"
#include "game/common/Script.h"

using game::Script;
using game::kControl;
using game::kNoone;

namespace {

constexpr double kSideQuests = 6;

}  // namespace

void zbl_Script_scr_init_globals(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_init_globals", self, other, result, argc, args);
  Script::setGlobal(V_coins, 0);
  s.set(V_health, 25);
  s.set(V_score, 0);
  Script::setGlobal(V_ammo, 0);
  Script::setGlobal(V_zazevstart, 0);
  Script::setGlobal(V_clear, 0);
  Script::setGlobal(V_powerup, 1);
  Script::setGlobal(V_checkpoint_x, kNoone);
  Script::setGlobal(V_checkpoint_y, kNoone);
  Script::setGlobal(V_checkpoint_section, "Main");
  Script::setGlobal(V_post_section, "");
  Script::setGlobal(V_postchange, -1);
  Script::setGlobal(V_postx, 0);
  Script::setGlobal(V_posty, 0);
  Script::setGlobal(V_vuruz, 0);
  Script::setGlobal(V_ycolor, 0);
  Script::setGlobal(V_died, 0);
  Script::setGlobal(V_star, 0);
  Script::setGlobal(V_onoffblock, 0);
  Script::setGlobal(V_onoffblockprev, 0);
  Script::setGlobal(V_waterlevelprev, -1);
  Script::setGlobal(V_leveldata, kNoone);
  Script::setGlobal(V_level_list, kNoone);
  Script::setGlobal(V_levelname, "");
  // Never looked up under this name: the main menu sets "Main" before any section is read.
  Script::setGlobal(V_section, "MAIN");
  Script::setGlobal(V_gamemode, 0);
  Script::setGlobal(V_challenge, 0);
  Script::setGlobal(V_challenge_count, 0);
  Script::setGlobal(V_pswitch, 0);
  Script::setGlobalAt(V_rememberview, 0, 0);
  Script::setGlobalAt(V_rememberview, 1, 0);
  // The six side quests, all open; their progress lasts only while the program runs.
  Script::setGlobal(V_sidequests, s.call(F_array_create, {kSideQuests, 0}));
}

void zbl_Script_scr_clearvars(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_clearvars", self, other, result, argc, args);
  Script::setGlobal(V_zazevstart, 0);
  Script::setGlobal(V_carrieditem, kNoone);
  Script::setGlobal(V_carriedsprite, kNoone);
  Script::setGlobal(V_shallihold, 0);
  Script::setGlobal(V_star, 0);
  // The on/off state of the last checkpoint.
  Script::setGlobal(V_onoffblock, Script::global(V_onoffblockprev));
  Script::setGlobal(V_waterlevelprev, -1);
  Script::setGlobal(V_died, 0);
  Script::setGlobal(V_vuruz, 0);
  Script::setGlobal(V_postchange, -1);
  s.set(V_health, 25);
  Script::setGlobal(V_ammo, 0);
  Script::setGlobal(V_clear, 0);
  s.set(V_score, 0);
  Script::setGlobal(V_coins, 0);
  Script::setGlobal(V_checkpoint_x, kNoone);
  Script::setGlobal(V_checkpoint_y, kNoone);
  Script::setGlobal(V_checkpoint_section, "Main");
  Script::setGlobal(V_post_section, "");
}

// Leaves a played level: for the editor when the play started there, else for the main menu.
void zbl_Script_scr_return(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_return", self, other, result, argc, args);
  if (s.call(F_keyboard_check, {kControl}).truth()) s.call(F_keyboard_key_release, {kControl});
  s.call(F_io_clear);
  s.call(F_keyboard_unset_map);
  Script::setGlobal(V_powerup, 1);
  if (game::NumberIs(Script::global(V_gamemode), 0)) {
    Script::setGlobalAt(V_rememberview, 0, s.getAt(V_view_xview, 0));
    Script::setGlobalAt(V_rememberview, 1, s.getAt(V_view_yview, 0));
    s.call(F_room_goto, {rm_editor});
  } else {
    s.call(F_room_goto, {rm_mainmenu});
  }
}
