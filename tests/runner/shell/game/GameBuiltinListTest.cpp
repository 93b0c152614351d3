// Every built-in the game's code calls by name, checked against the registration of the assembled program:
// each name must resolve, with the argument count the runner registers it with, both by lookup and
// through a link record that names them all, as the game's generated code does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Interface/Game_Code.h"
#include "runner/core/Code/Console.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

struct CalledBuiltin {
  const char* name;
  int32_t argumentCount;  // -1: any number
};

// The built-ins the game's objects and scripts call, by family.
const std::vector<CalledBuiltin>& CalledBuiltins() {
  static const std::vector<CalledBuiltin> table = {
    // values, maths and text
    {"abs", 1}, {"array_length_1d", 1}, {"ceil", 1}, {"choose", -1}, {"cos", 1}, {"floor", 1}, {"irandom", 1},
    {"is_undefined", 1}, {"make_colour_rgb", 3}, {"math_set_epsilon", 1}, {"max", -1}, {"mean", -1},
    {"min", -1}, {"point_direction", 4}, {"random", 1}, {"randomize", 0}, {"real", 1}, {"round", 1},
    {"sign", 1}, {"sin", 1}, {"string", 1}, {"string_char_at", 2}, {"string_copy", 3}, {"string_count", 2},
    {"string_digits", 1}, {"string_format", 3}, {"string_height", 1}, {"string_length", 1}, {"string_lower", 1},
    {"string_pos", 2}, {"string_replace", 3}, {"string_replace_all", 3}, {"string_width", 1},
    // data structures and JSON
    {"ds_exists", 2}, {"ds_list_add", -1}, {"ds_list_create", 0}, {"ds_list_destroy", 1},
    {"ds_list_find_value", 2}, {"ds_list_shuffle", 1}, {"ds_list_size", 1},
    {"ds_map_add", 3}, {"ds_map_add_map", 3}, {"ds_map_create", 0}, {"ds_map_delete", 2}, {"ds_map_destroy", 1},
    {"ds_map_exists", 2}, {"ds_map_find_first", 1}, {"ds_map_find_next", 2}, {"ds_map_find_value", 2},
    {"ds_map_replace", 3}, {"ds_map_size", 1}, {"json_decode", 1}, {"json_encode", 1},
    // instances, events, motion and collision
    {"collision_line", 7}, {"collision_point", 5}, {"collision_rectangle", 7}, {"event_inherited", 0},
    {"event_perform", 2}, {"event_user", 1}, {"instance_activate_all", 0}, {"instance_activate_object", 1},
    {"instance_activate_region", 5}, {"instance_create", 3}, {"instance_deactivate_all", 1},
    {"instance_deactivate_object", 1}, {"instance_destroy", -1}, {"instance_exists", 1},
    {"instance_nearest", 3}, {"instance_number", 1}, {"instance_place", 3}, {"instance_position", 3},
    {"move_snap", 2}, {"move_towards_point", 3}, {"move_wrap", 3}, {"path_start", 4}, {"place_meeting", 3},
    {"place_snapped", 2}, {"position_meeting", 3},
    // rooms, tiles and resources
    {"background_create_from_surface", 7}, {"background_delete", 1}, {"background_exists", 1},
    {"font_add_sprite_ext", 4}, {"room_goto", 1}, {"room_restart", 0}, {"room_set_height", 2},
    {"room_set_width", 2}, {"sprite_get_height", 1}, {"sprite_get_width", 1}, {"sprite_get_xoffset", 1},
    {"sprite_get_yoffset", 1}, {"tile_add", 8}, {"tile_delete", 1}, {"tile_layer_find", 3},
    // drawing, surfaces and shaders
    {"draw_background", 3}, {"draw_background_part", 7}, {"draw_clear", 1}, {"draw_clear_alpha", 2},
    {"draw_enable_alphablend", 1}, {"draw_line", 4}, {"draw_rectangle", 5}, {"draw_self", 0},
    {"draw_set_alpha", 1}, {"draw_set_blend_mode", 1}, {"draw_set_colour", 1}, {"draw_set_font", 1},
    {"draw_set_halign", 1}, {"draw_sprite", 4}, {"draw_sprite_ext", 9}, {"draw_sprite_part_ext", 12},
    {"draw_surface", 3}, {"draw_surface_part", 7}, {"draw_text", 3}, {"draw_text_transformed", 6},
    {"shader_get_uniform", 2}, {"shader_reset", 1}, {"shader_set", 1}, {"shader_set_uniform_f", -1},
    {"surface_create", 2}, {"surface_exists", 1}, {"surface_free", 1}, {"surface_reset_target", 0},
    {"surface_set_target", 1},
    // input
    {"gamepad_axis_value", 2}, {"gamepad_button_check_pressed", 2}, {"gamepad_button_check_released", 2},
    {"gamepad_is_connected", 1}, {"io_clear", 0}, {"keyboard_check", 1}, {"keyboard_check_pressed", 1},
    {"keyboard_check_released", 1}, {"keyboard_clear", 1}, {"keyboard_get_map", 1}, {"keyboard_key_press", 1},
    {"keyboard_key_release", 1}, {"keyboard_set_map", 2}, {"keyboard_unset_map", 0}, {"mouse_check_button", 1},
    {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1}, {"mouse_wheel_down", 0},
    {"mouse_wheel_up", 0},
    // window, display, files, libraries, sound and the game
    {"application_surface_draw_enable", 1}, {"audio_channel_num", 1}, {"audio_is_playing", 1},
    {"audio_play_sound", 3}, {"audio_stop_all", 0}, {"audio_stop_sound", 1}, {"display_get_height", 0},
    {"display_get_width", 0}, {"display_reset", 2}, {"display_set_gui_size", 2}, {"external_call", -1},
    {"external_define", -1}, {"file_exists", 1}, {"game_end", 0}, {"show_message", 1}, {"window_center", 0},
    {"window_set_fullscreen", 1}, {"window_set_size", 2},
  };
  return table;
}

// What is wrong with one name in the running program's function table, or "" when it is right.
std::string Problem(const CalledBuiltin& b) {
  int32_t index = -1;
  if (!Function_Find(b.name, &index)) return std::string(b.name) + " is not registered";
  const FunctionRecord* record = Function_Record(index);
  if (!record || std::string(record->name) != b.name || !record->function)
    return std::string(b.name) + " has no routine at index " + std::to_string(index);
  if (record->argumentCount != b.argumentCount)
    return std::string(b.name) + " takes " + std::to_string(record->argumentCount) + " arguments, expected " +
           std::to_string(b.argumentCount);
  return "";
}

class GameBuiltinListTest : public GameRunTest {
 protected:
  // Names every table entry (and `extra`) in the link record, as the game's generated code does.
  void NameInLinkRecord(const std::vector<std::string>& extra) {
    for (const CalledBuiltin& b : CalledBuiltins()) pairs.push_back({b.name, -7});
    for (const std::string& name : extra) {
      names.push_back(name);
      pairs.push_back({names.back().c_str(), -7});
    }
    for (LinkFunctionPair& p : pairs) pointers.push_back(&p);
    pointers.push_back(nullptr);
    g_LoaderLink.functions = pointers.data();
  }
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const CalledBuiltin& b : CalledBuiltins())
      if (std::string p = Problem(b); !p.empty()) out.push_back(p);
    return out;
  }
  std::vector<std::string> names;
  std::vector<LinkFunctionPair> pairs;
  std::vector<LinkFunctionPair*> pointers;
};

TEST_F(GameBuiltinListTest, TheTableNamesEachBuiltinOnce) {
  std::set<std::string> seen;
  for (const CalledBuiltin& b : CalledBuiltins()) {
    EXPECT_TRUE(seen.insert(b.name).second) << b.name;
    EXPECT_GE(b.argumentCount, -1) << b.name;
  }
}

TEST_F(GameBuiltinListTest, EveryBuiltinTheGameCallsIsRegisteredWithItsArgumentCount) {
  std::vector<std::string> problems = {"the game's Create event did not run"};
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Create" && self->id == 100001) problems = Problems();
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// A load that fails ends the process, so the run goes in a child: it exits 0 only when every pair was
// bound to the routine of its name, and names the others on stderr.
TEST_F(GameBuiltinListTest, ALinkRecordNamingThemAllLoadsAndBindsEachToItsRoutine) {
  NameInLinkRecord({});
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "Create" || self->id != 100001) return;
    std::string wrong;
    for (const LinkFunctionPair& p : pairs) {
      const FunctionRecord* record = p.index >= 0 ? Function_Record(p.index) : nullptr;
      if (!record || std::string(record->name) != p.name) wrong += std::string(" ") + p.name;
    }
    std::fprintf(stderr, "unbound:%s\n", wrong.c_str());
    std::_Exit(wrong.empty() ? 0 : 3);
  };
  EXPECT_EXIT(Run({"-testframes", "1"}), ::testing::ExitedWithCode(0), "unbound:\n");
}

// The load of such a game fails before any of its code runs: the program returns with code 1 and
// names the function on the error console.
TEST_F(GameBuiltinListTest, ALinkRecordNamingAnUnknownBuiltinFailsTheLoad) {
  NameInLinkRecord({"zb_no_such_builtin"});
  static bool ran;
  static std::string errors;
  ran = false;
  errors.clear();
  g_React = [](const std::string&, CInstance*) { ran = true; };
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) {
    if (k == ConsoleKind::Error) errors += t;
  };
  EXPECT_EQ(Run({"-testframes", "1"}), 1);
  g_ConsoleTap = nullptr;
  EXPECT_FALSE(ran);
  EXPECT_NE(errors.find("Error on load Unable to find function zb_no_such_builtin\n"), std::string::npos) << errors;
}

}  // namespace
