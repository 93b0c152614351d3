// Test world for execution-core tests: objects, a room of instances and captured runtime errors.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/StackTrace.h"

namespace exec_test {

// The static inside an inline function gives every source file that includes this header the same
// list.
inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}
inline void CaptureError(const char* text) { Errors().push_back(text); }

// The room's active list, in room order.
inline std::vector<CInstance*>& RoomList() {
  static std::vector<CInstance*> list;
  return list;
}
// Gives only the start of the walk. The remaining instances are reached through the nextActive
// links that Spawn sets.
inline CInstance* FirstActive() { return RoomList().empty() ? nullptr : RoomList().front(); }

class World : public ::testing::Test {
 protected:
  // Used for the instance name table, the instance variable count and the global set-up alike, so
  // these sizes stay equal.
  static constexpr int kInstanceVars = 8;
  std::vector<std::unique_ptr<CObject>> objects;
  StackTraceFrame* head = nullptr;
  // Instance ids start far above the small object indices used in the tests, so one target number
  // cannot mean both.
  int nextId = 100000;

  void SetUp() override {
    Errors().clear();
    RoomList().clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
    g_CoreServices.room = RoomServices{};
    g_CoreServices.room.firstActive = FirstActive;
    g_InstanceVariableCount = kInstanceVars;
    // The tables are made before any name is registered. Instance and global slots are counted
    // apart: "hp" and "lives" both have slot 0.
    Variable_InitNameTables(4, kInstanceVars);
    Variable_RegisterName("hp", TARGET_SELF, 0);
    Variable_RegisterName("score", TARGET_SELF, 1);
    Variable_RegisterName("lives", TARGET_GLOBAL, 0);
    Variable_Global_Create(4, kInstanceVars);
    Variable_Global_Init();
    g_StackTraceHeadAddress = &head;
  }

  void TearDown() override {
    for (CInstance* i : RoomList()) {
      // The id has to be read before the instance is deleted.
      InstanceIdMap_Remove(i->id);
      delete i;
    }
    RoomList().clear();
    g_ObjectChangeList.Clear();
    g_PendingActivationList.Clear();
    g_DepthChangeList.Clear();
    Object_ClearAll();
    // The objects outlive this function, as the fixture owns them, so their lists are emptied of
    // pointers to the instances deleted above.
    for (auto& o : objects) {
      o->instances.Clear();
      o->recursive.Clear();
    }
    Variable_Global_Destroy();
    g_CoreServices.runtimeErrorHook = nullptr;
    g_StackTraceHeadAddress = nullptr;
    g_CoreServices.room = RoomServices{};
  }

  CObject* AddObject(int index, const char* name, CObject* parent = nullptr) {
    objects.push_back(std::make_unique<CObject>());
    CObject* o = objects.back().get();
    o->index = index;
    o->name = name;
    o->parent = parent;
    o->flags = OBJECT_VISIBLE;
    // Registered last, when index, name, parent and flags are filled in.
    Object_Register(o);
    return o;
  }

  // A new instance, filed at the end of the room list and in the id map.
  CInstance* Spawn(int objectIndex, float x = 0, float y = 0) {
    // The room list takes ownership and TearDown deletes the instance, so a test must not delete
    // it.
    CInstance* i = new CInstance(x, y, nextId++, objectIndex, true);
    std::vector<CInstance*>& list = RoomList();
    if (!list.empty()) list.back()->nextActive = i;
    i->previousActive = list.empty() ? nullptr : list.back();
    list.push_back(i);
    InstanceIdMap_Add(i);
    return i;
  }

  static RValue Num(double d) { return RValue_Real(d); }
  static double Slot(CInstance* i, int slot) {
    RValue out = RValue_Undefined();
    Variable_GetValue_Direct(i, VARIABLE_SLOT_BASE + slot, ARRAY_INDEX_WHOLE, &out);
    // -999 stands for anything that is not a real, so an unset variable fails a comparison with an
    // expected number.
    return out.Kind() == VALUE_REAL ? out.real : -999;
  }
  static void SetSlot(CInstance* i, int slot, double v) {
    RValue value = RValue_Real(v);
    Variable_SetValue_Direct(i, VARIABLE_SLOT_BASE + slot, ARRAY_INDEX_WHOLE, &value);
  }
};

}  // namespace exec_test
