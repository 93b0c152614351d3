// Bytecode programs assembled with the builder library, loaded as game data and run as scripts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/Code_Link.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/VM.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace vm_test {

inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}
inline void Capture(const char* text) { Errors().push_back(text); }

// Ids of the instances that ran vm_visit, in order.
inline std::vector<int32_t>& Visits() {
  static std::vector<int32_t> v;
  return v;
}
// Strings the vm_keep built-in holds one reference of.
inline std::vector<RefString*>& Kept() {
  static std::vector<RefString*> v;
  return v;
}

inline void F_Int32(RValue& r, CInstance*, CInstance*, int32_t, RValue* a) { r = RValue_Int32(int32_t(a[0].real)); }
inline void F_Undefined(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = RValue_Undefined(); }
inline void F_Visit(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
  Visits().push_back(self ? self->id : -1);
  r = RValue_Real(0);
}
// Holds a reference of every string argument and returns the number of arguments.
inline void F_Keep(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  for (int32_t i = 0; i < argc; ++i)
    if (a[i].Kind() == VALUE_STRING && a[i].str) {
      ++a[i].str->refCount;
      Kept().push_back(a[i].str);
    }
  r = RValue_Real(argc);
}
// args[0] * 100 + args[1] * 10 + args[2].
inline void F_Digits(RValue& r, CInstance*, CInstance*, int32_t, RValue* a) {
  r = RValue_Real(a[0].real * 100 + a[1].real * 10 + a[2].real);
}

inline bool ArgumentGet(int32_t n, RValue* out) {
  if (n >= g_CurrentArgumentCount || !g_CurrentArguments) return false;
  RValue::CopyConstruct(out, g_CurrentArguments[n]);
  return true;
}
inline bool GetArgument0(CInstance*, int32_t, RValue* out) { return ArgumentGet(0, out); }
inline bool GetArgument1(CInstance*, int32_t, RValue* out) { return ArgumentGet(1, out); }
inline bool GetArgumentCount(CInstance*, int32_t, RValue* out) {
  *out = RValue_Real(g_CurrentArgumentCount);
  return true;
}

// The built-ins and built-in variables the programs use, registered once per process.
inline void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Function_Add("vm_int32", F_Int32, 1, 0);
  Function_Add("vm_undefined", F_Undefined, 0, 0);
  Function_Add("vm_visit", F_Visit, 0, 0);
  Function_Add("vm_keep", F_Keep, -1, 0);
  Function_Add("vm_digits", F_Digits, 3, 0);
  if (Variable_BuiltIn_Find("argument0") < 0) Variable_BuiltIn_Add("argument0", GetArgument0, nullptr);
  if (Variable_BuiltIn_Find("argument1") < 0) Variable_BuiltIn_Add("argument1", GetArgument1, nullptr);
  if (Variable_BuiltIn_Find("argument_count") < 0) Variable_BuiltIn_Add("argument_count", GetArgumentCount, nullptr);
}

// The room's active list, in room order.
inline std::vector<CInstance*>& RoomList() {
  static std::vector<CInstance*> list;
  return list;
}
inline CInstance* FirstActive() { return RoomList().empty() ? nullptr : RoomList().front(); }

// A game of scripts (and objects) whose code is bytecode; scripts keep the order they are added in.
class Program : public ::testing::Test {
 protected:
  zbb::Game game;
  std::vector<uint8_t> bytes;
  int nextId = 100001;

  void SetUp() override {
    RegisterOnce();
    VM_Install();
    Errors().clear();
    Visits().clear();
    RoomList().clear();
    g_CoreServices.runtimeErrorHook = Capture;
    // Calls by name find the game's scripts through the game data, as the program's wiring sets up.
    g_CoreServices.gameData = Assets_GameDataServices();
    g_MathEpsilon = 1e-10;
    g_CoreServices.room = RoomServices{};
    g_CoreServices.room.firstActive = FirstActive;
    zbb::Room room;
    room.name = "rm_test";
    game.rooms.push_back(room);
  }

  void TearDown() override {
    for (CInstance* i : RoomList()) {
      InstanceIdMap_Remove(i->id);
      delete i;
    }
    RoomList().clear();
    for (RefString* s : Kept()) s->Release();
    Kept().clear();
    UnloadGameData();
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorsIgnored = false;
    g_CoreServices.room = RoomServices{};
    g_CoreServices.gameData = GameDataServices{};
  }

  // Adds a script whose code is the listing; fails the test when it does not assemble.
  void Script(const std::string& name, const std::string& listing) {
    std::string err;
    int32_t code = zbb::AssembleCode(game, name, listing, err);
    ASSERT_GE(code, 0) << err;
    game.scripts.push_back({name, code});
  }

  // A game whose one script "bad" is the listing fails to load with the message (naming the
  // offset); the game is emptied again for the next case.
  void ExpectRefused(const std::string& listing, const std::string& message) {
    game.bytecode.clear();
    game.scripts.clear();
    Script("bad", listing);
    std::string err;
    EXPECT_FALSE(Load(&err));
    EXPECT_NE(err.find("bytecode of bad: " + message), std::string::npos) << err;
    UnloadGameData();
  }

  // Writes, loads and prepares the game; false with the loader's message.
  bool Load(std::string* error = nullptr) {
    std::string err;
    if (!zbb::WriteGameData(game, bytes, err)) {
      if (error) *error = err;
      return false;
    }
    GameData_SetSource(bytes.data(), bytes.size(), "vm.win");
    if (!GetHeaderInformation() || !LoadGameData()) {
      if (error) *error = GameData_LastError();
      return false;
    }
    if (Script_Prepare()) return true;
    if (error && !Errors().empty()) *error = Errors().back();
    return false;
  }

  // Runs a script with number arguments; gives its result.
  RValue Run(const std::string& name, std::vector<RValue> args = {}, CInstance* self = nullptr) {
    RValue result = RValue_Undefined();
    ScriptArguments a{int32_t(args.size()), args.data()};
    EXPECT_TRUE(Script_Perform(Script_Find(name.c_str()), self, self, int32_t(args.size()), &result, &a)) << name;
    return result;
  }

  double Number(const std::string& name, std::vector<RValue> args = {}) {
    RValue r = Run(name, std::move(args));
    double d = r.Kind() == VALUE_INT32 ? r.int32Value : r.Kind() == VALUE_INT64 ? double(r.int64Value) : r.real;
    RValue_Clear(&r);
    return d;
  }

  std::string Text(const std::string& name) {
    RValue r = Run(name);
    std::string s = r.Kind() == VALUE_STRING && r.str && r.str->text ? r.str->text : "<not a string>";
    RValue_Clear(&r);
    return s;
  }

  // A new instance of an object of the game data, filed at the end of the room list.
  CInstance* Spawn(int objectIndex) {
    CInstance* i = new CInstance(0, 0, nextId++, objectIndex, true);
    std::vector<CInstance*>& list = RoomList();
    if (!list.empty()) list.back()->nextActive = i;
    i->previousActive = list.empty() ? nullptr : list.back();
    list.push_back(i);
    InstanceIdMap_Add(i);
    return i;
  }
};

}  // namespace vm_test
