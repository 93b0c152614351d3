// Script built-ins (script_execute and the script queries) and asset lookup by name.
#include <cstring>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Code_Constant.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/function/Resource/Resource_Internal.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Sound_Main.h"

namespace resource {
namespace {

// Runs scripts on request and answers questions about scripts and named assets. F_ScriptExecute
// copies the caller's arguments into a fixed block of slots, runs the script through
// Script_Perform and copies its value back. The asset functions ask one finder after another,
// where a negative index means the name is unknown. This constant sizes the slot block.
constexpr int32_t kArgumentSlots = 16;

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Script_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, Script_Name(Arg_GetInt32(args, argc, 0)));
}

// The script's source text where the game data kept one; an empty text otherwise.
void F_ScriptGetText(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CScript* s = Script_Data(Arg_GetInt32(args, argc, 0));
  // A missing script, one without code and code without text all end in the same empty answer.
  CCode* code = s ? s->GetCode() : nullptr;
  SetText(result, code && code->text ? code->text : "");
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  // Stays 0 as the result if the script writes no value of its own.
  RValue local = RValue_Real(0);
  RValue slots[kArgumentSlots];
  // Slots that get no argument stay undefined, and the release loop at the end can run over all of
  // them.
  for (RValue& s : slots) s = RValue_Undefined();
  // The script object model calls a function object itself.
  if (g_ScriptModelMode && argc > 0 && args[0].Kind() == VALUE_OBJECT && args[0].obj &&
      args[0].obj->objectKind == OBJECT_KIND_FUNCTION) {
    RValue selfValue = JS_ObjectValue(self);
    // Argument 0 is the function itself, so the call gets the arguments from 1 on and a count one
    // lower.
    JS_CallIfFunction(&selfValue, &result, &args[0], argc - 1, args + 1);
    return;
  }
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Script_Exists(index)) {
    ReportError("Trying to execute non-existing script.");
    return;
  }
  // The cap counts argument 0, the script index, so at most 15 arguments get through: with argc
  // 20, n is 16 and count is 15, and the last four are dropped. With argc 0 the count stays 0
  // instead of becoming -1.
  int32_t n = argc > kArgumentSlots ? kArgumentSlots : argc;
  int32_t count = n > 0 ? n - 1 : 0;
  for (int32_t i = 0; i < count; ++i) Cell_CopyInto(&slots[i], &args[i + 1]);
  ScriptArguments block{count, slots};
  // Saved and restored around the call because scripts can nest; the outer script must find its
  // own argument count again afterwards.
  int32_t saved = g_CurrentArgumentCount;
  g_CurrentArgumentCount = count;
  Script_Perform(index, self, other, count, &local, &block);
  g_CurrentArgumentCount = saved;
  // An error in the script is reported only when a text is pending, and the clean-up below still
  // runs.
  if (g_ErrorFlag) {
    const char* pending = Assets_ScriptErrorGet();
    if (pending && *pending) ReportError(pending);
  }
  // Must come before the release of local, which gives up the value being copied.
  result.CopyFrom(local);
  Cell_Release(&local);
  for (RValue& s : slots) Cell_Release(&s);
}

int32_t SoundFind(const char* name) { return Sound_Find(name); }
int32_t AudioFind(const char* name) { return Audio_Find(name); }

// Kinds of asset_get_type, asked in this order; the first table that knows the name wins.
int32_t AssetType(const char* name) {
  struct Table {
    int32_t (*find)(const char*);
    int32_t kind;
  };
  // Order decides when names clash: an object and a sprite of the same name give 0, the object
  // kind. Both sound tables answer 2.
  static const Table kTables[] = {
      {Object_Find, 0},  {Sprite_Find, 1},   {SoundFind, 2},   {AudioFind, 2}, {Background_Find, 4}, {Path_Find, 5},
      {Font_Find, 7},    {TimeLine_Find, 8}, {Script_Find, 6}, {Room_Find, 3}, {Shader_Find, 10},
  };
  for (const Table& t : kTables)
    if (t.find(name) >= 0) return t.kind;
  return -1;
}

// The index of the first asset table that knows the name, in asset_get_index's order; -1 when none does.
int32_t AssetIndex(const char* name) {
  // Sprites come before objects here, the reverse of AssetType, so for a name used by both the
  // index is the sprite's while the type is the object's.
  static int32_t (*const kFinders[])(const char*) = {
      Sprite_Find, SoundFind, Object_Find, AudioFind,   Background_Find, Path_Find,
      Font_Find,   TimeLine_Find, Script_Find, Room_Find, Shader_Find,
  };
  for (auto find : kFinders)
    if (int32_t index = find(name); index >= 0) return index;
  return -1;
}

// asset_get_index: an asset's index, else the value of a named constant, else -1.
void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* name = Arg_GetString(args, argc, 0);
  // Remains the answer when the name is null, and also after a failed constant lookup, provided
  // the lookup leaves it untouched.
  RValue found = RValue_Real(-1);
  int32_t index = name ? AssetIndex(name) : -1;
  // An asset hides a constant of the same name, because constants are asked only when no table
  // knows it.
  if (index >= 0) found = RValue_Real(index);
  else if (name) Code_Constant_Lookup(name, &found);
  RValue_Clear(&result);
  result = found;
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, -1);
  const char* name = Arg_GetString(args, argc, 0);
  if (name) SetReal(result, AssetType(name));
}

}  // namespace

void Function_Script_Register() {
  // The -1 for script_execute stands in place of a fixed count; its handler works from argc.
  static const Entry kTable[] = {
      {"script_exists", F_ScriptExists, 1},
      {"script_get_name", F_ScriptGetName, 1},
      {"script_get_text", F_ScriptGetText, 1},
      {"script_execute", F_ScriptExecute, -1},
  };
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
}

void Function_Asset_Register() {
  static const Entry kTable[] = {
      {"asset_get_index", F_AssetGetIndex, 1},
      {"asset_get_type", F_AssetGetType, 1},
  };
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
}

}  // namespace resource
