// Script-object collection from the roots, probes, and the shutdown sweep.
#include "ExecFixture.h"
#include "runner/core/Code/GC.h"

using namespace exec_test;

namespace {
// File scope is needed here because the hooks set in SetUp are plain functions with no captures.
// The list holds pointers only and frees nothing.
std::vector<CInstance*> g_Deactivated;
CInstance* FirstDeactivated() { return g_Deactivated.empty() ? nullptr : g_Deactivated.front(); }
QbObjectBase* g_HeldByStructure = nullptr;

// Writes the slot's pointer and kind directly and does not release what the slot held before, so
// use it on slots that hold nothing yet.
void Link(QbObjectBase* from, int32_t slot, QbObjectBase* to) {
  RValue* c = from->GetSlot(slot);
  c->obj = to;
  c->kind = VALUE_OBJECT;
}

// Compares the pointer without following it, so it can be asked about an object that has already
// been freed. The index must then have been read beforehand.
bool Registered(QbObjectBase* o, int32_t index) {
  return index >= 0 && index < g_ObjectTable.capacity && g_ObjectTable.storage[index] == o;
}

class Collect : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    g_ScriptModelMode = true;
    g_CoreServices.room.firstDeactivated = FirstDeactivated;
    // The bitmap and its size are handed on unchanged, so the held object is marked in the same
    // pass that marks the other roots.
    g_CoreServices.gcMarkStructures = [](uint32_t* bitmap, int32_t n) {
      if (g_HeldByStructure) GC_MarkObject(g_HeldByStructure, bitmap, n);
    };
  }
  void TearDown() override {
    g_ScriptModelMode = false;
    g_CoreServices.gcMarkStructures = nullptr;
    g_HeldByStructure = nullptr;
    // The list may still hold an instance the test has deleted, so it is emptied before the next
    // test's hook could return it.
    g_Deactivated.clear();
    World::TearDown();
  }
};
}  // namespace

TEST_F(Collect, UnreachableObjectsAndCyclesAreFreed) {
  AddObject(0, "obj");
  CInstance* active = Spawn(0);
  // Made and listed by hand rather than through Spawn, so that fromSleeping hangs on an instance
  // the firstDeactivated hook hands out.
  CInstance* sleeping = new CInstance(0, 0, 100990, 0, false);
  sleeping->deactivated = 1;
  g_Deactivated.push_back(sleeping);

  QbObjectBase* fromGlobal = new QbObjectBase(0, VALUE_UNSET);
  fromGlobal->tableIndex = ObjectTable_Add(fromGlobal);
  Link(g_GlobalObject, 3, fromGlobal);
  QbObjectBase* fromInstance = new QbObjectBase(0, VALUE_UNSET);
  fromInstance->tableIndex = ObjectTable_Add(fromInstance);
  Link(active, 5, fromInstance);
  QbObjectBase* fromSleeping = new QbObjectBase(0, VALUE_UNSET);
  fromSleeping->tableIndex = ObjectTable_Add(fromSleeping);
  Link(sleeping, 5, fromSleeping);
  QbObjectBase* inMap = new QbObjectBase(0, VALUE_UNSET);
  inMap->tableIndex = ObjectTable_Add(inMap);
  g_HeldByStructure = inMap;
  QbObjectBase* c1 = new QbObjectBase(0, VALUE_UNSET);
  c1->tableIndex = ObjectTable_Add(c1);
  QbObjectBase* c2 = new QbObjectBase(0, VALUE_UNSET);
  c2->tableIndex = ObjectTable_Add(c2);
  // Each of the two points at the other and no root points at either, so only reachability, not
  // being referenced, can tell that they are garbage.
  Link(c1, 0, c2);
  Link(c2, 0, c1);
  // Read now, because the objects cannot be asked for their index once a pass has freed them.
  int32_t i1 = c1->tableIndex, i2 = c2->tableIndex;
  int32_t iMap = inMap->tableIndex;

  // A probe frees nothing.
  EXPECT_TRUE(GC_Collect(c1));
  // A probe answers whether the object is unreachable: true for c1 in the cycle, false for this
  // one, which the sleeping instance holds.
  EXPECT_FALSE(GC_Collect(fromSleeping));
  EXPECT_TRUE(Registered(c1, i1));

  // With no object to ask about, the call does the real sweep and returns false.
  EXPECT_FALSE(GC_Collect(nullptr));
  EXPECT_FALSE(Registered(c1, i1));
  EXPECT_FALSE(Registered(c2, i2));
  EXPECT_TRUE(Registered(fromGlobal, fromGlobal->tableIndex));
  EXPECT_TRUE(Registered(fromInstance, fromInstance->tableIndex));
  EXPECT_TRUE(Registered(fromSleeping, fromSleeping->tableIndex));
  EXPECT_TRUE(Registered(inMap, iMap));
  EXPECT_TRUE(Registered(active, active->tableIndex));

  // Once the structure lets go, the next pass frees it.
  g_HeldByStructure = nullptr;
  GC_Collect(nullptr);
  EXPECT_FALSE(Registered(inMap, iMap));
  delete sleeping;
}

TEST_F(Collect, NothingHappensWithoutTheScriptModel) {
  QbObjectBase* loose = new QbObjectBase(0, VALUE_UNSET);
  loose->tableIndex = ObjectTable_Add(loose);
  int32_t i = loose->tableIndex;
  g_ScriptModelMode = false;
  EXPECT_FALSE(GC_Collect(nullptr));
  VM_FreeAllObjects();
  EXPECT_TRUE(Registered(loose, i));
  g_ScriptModelMode = true;
  // The probe confirms that nothing reaches the object, so it outlived the calls above only
  // because the mode was off.
  EXPECT_TRUE(GC_Collect(loose));
  VM_FreeAllObjects();
  EXPECT_FALSE(Registered(loose, i));
  EXPECT_EQ(g_GlobalObject, nullptr);  // the global object went with the rest
  VM_FreeObjectPools();
  EXPECT_EQ(g_ObjectPools[2].threshold, 0x7FFFFFFF);
}
