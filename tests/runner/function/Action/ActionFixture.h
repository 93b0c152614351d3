// A live room with the world and action built-ins, and recorders standing in for the drawing, room,
// particle and window built-ins that the actions call by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../World/WorldFixture.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/function/Action/Function_Action.h"

namespace actiontest {

// Every call of a recorded built-in: its name and its arguments as numbers (texts as their text).
struct Recorded {
  std::string name;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};
inline std::vector<Recorded>& Calls() {
  static std::vector<Recorded> c;
  return c;
}
inline int32_t& NextId() {
  static int32_t id = 0;
  return id;
}

// Records the call; the create built-ins answer a new id, the others nothing.
inline void Recorder(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Recorded rec{g_CurrentBuiltinName, {}, {}};
  for (int32_t i = 0; i < argc; ++i) {
    rec.numbers.push_back(args[i].Kind() == VALUE_STRING ? 0 : args[i].real);
    rec.texts.push_back(args[i].Kind() == VALUE_STRING ? RValue_GetText(&args[i]) : "");
  }
  Calls().push_back(rec);
  if (rec.name.find("_create") != std::string::npos) result = RValue_Real(NextId()++);
}

inline const char* const kRecordedNames[] = {
    "draw_text", "draw_text_transformed", "draw_rectangle", "draw_rectangle_colour", "draw_ellipse",
    "draw_ellipse_colour", "draw_line", "draw_arrow", "draw_highscore", "highscore_clear", "draw_sprite_ext",
    "draw_set_colour", "draw_set_font", "draw_set_halign", "effect_create_below", "effect_create_above",
    "room_goto", "room_restart", "room_goto_previous", "room_goto_next", "game_save", "game_load",
    "window_set_cursor", "window_get_fullscreen", "window_set_fullscreen", "show_video", "file_exists",
    "part_system_create", "part_system_clear", "part_system_depth", "part_system_destroy",
    "part_particles_clear", "part_type_create", "part_type_shape", "part_type_size", "part_type_colour2",
    "part_type_sprite", "part_type_colour_mix", "part_type_alpha2", "part_type_life", "part_type_speed",
    "part_type_direction", "part_type_gravity", "part_type_step", "part_type_death", "part_emitter_create",
    "part_emitter_region", "part_emitter_destroy", "part_emitter_burst", "part_emitter_stream", "cd_play"};

class ActionFixture : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    static bool registered = false;
    if (!registered) {
      Function_Action_Init();
      for (const char* name : kRecordedNames) Function_Add(name, Recorder, -1, 1);
      registered = true;
    }
    Action_ResetParticleState();
    Calls().clear();
    NextId() = 0;
    g_ActionRelative = false;
    room->width = 640;
    room->height = 480;
  }
  void TearDown() override {
    g_ActionRelative = false;
    WorldFixture::TearDown();
  }

  // The recorded calls of one built-in.
  std::vector<Recorded> Of(const std::string& name) const {
    std::vector<Recorded> out;
    for (const Recorded& c : Calls())
      if (c.name == name) out.push_back(c);
    return out;
  }
  // Runs an action, relative or not, with self as the instance; the arguments are released, the caller
  // owns the result.
  RValue Act(const char* name, std::vector<RValue> args, CInstance* self, bool relative = false) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValue r = RValue_Undefined();
    g_ActionRelative = relative;
    if (index >= 0) CallBuiltinByIndex(self, self, &r, int32_t(args.size()), index, pointers.data());
    g_ActionRelative = false;
    for (RValue& a : args) RValue_Clear(&a);
    return r;
  }
  static RValue S(const char* text) {
    RValue v;
    RValue::InitString(&v, text);
    return v;
  }
};

}  // namespace actiontest
