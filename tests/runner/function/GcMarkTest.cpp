// The collector's marking pass through the data structures: what each kind keeps alive.
#include "runner/core/Code/GC.h"
#include "runner/core/Code/QbObject.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Checks which objects held in data structures survive the collector's marking pass. Set-up
// installs DataStructures_MarkObjects as the hook that marks them; a test then stores objects in
// structures and asks through Unreachable whether a collection still finds each one. Tear-down has
// to release the structures before its own collection and unhook the marking last.
class GcMarkTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    g_ScriptModelMode = true;
    g_CoreServices.gcMarkStructures = DataStructures_MarkObjects;
  }
  void TearDown() override {
    DsTest::TearDown();  // structures go first, so the sweep below frees every object
    GC_Collect(nullptr);
    g_CoreServices.gcMarkStructures = nullptr;
    g_ScriptModelMode = false;
  }
  RValue Object() {
    auto* o = new QbObjectBase(0, VALUE_UNSET);
    // The object must be in the object table for the collector to know it; the sweep in TearDown
    // then frees it.
    o->tableIndex = ObjectTable_Add(o);
    RValue v = RValue_Undefined();
    v.kind = VALUE_OBJECT;
    v.obj = o;
    return v;
  }
  // GC_Collect gives true when the object passed to it was not reached by the marking.
  bool Unreachable(const RValue& v) { return GC_Collect(v.obj); }
};

TEST_F(GcMarkTest, EveryKindKeepsItsObjectsAlive) {
  RValue inList = Object(), mapKey = Object(), mapValue = Object(), onStack = Object(), dequeued = Object(),
         priority = Object(), inGrid = Object(), popped = Object(), nowhere = Object();
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), inList});
  Call("ds_map_create", {});
  Call("ds_map_add", {Num(0), mapKey, mapValue});
  Call("ds_stack_create", {});
  // The object named popped is pushed last, so the pop takes it off and leaves onStack below it.
  Call("ds_stack_push", {Num(0), onStack, popped});
  Call("ds_stack_pop", {Num(0)});
  Call("ds_queue_create", {});
  // The object goes in first, so the dequeue takes it out. It still counts as kept below: a queue
  // goes on marking an item it has already handed out, unlike a stack.
  Call("ds_queue_enqueue", {Num(0), dequeued, Num(1)});
  Call("ds_queue_dequeue", {Num(0)});
  Call("ds_priority_create", {});
  Call("ds_priority_add", {Num(0), Num(1), priority});
  Call("ds_grid_create", {Num(2), Num(2)});
  Call("ds_grid_set", {Num(0), Num(1), Num(1), inGrid});
  const std::pair<const char*, RValue> kept[] = {{"list", inList},         {"map key", mapKey},
                                                 {"map value", mapValue},  {"stack", onStack},
                                                 {"dequeued", dequeued},   {"priority", priority},
                                                 {"grid", inGrid}};
  for (const auto& h : kept) EXPECT_FALSE(Unreachable(h.second)) << h.first;
  EXPECT_TRUE(Unreachable(popped));  // stacks mark only up to their count
  EXPECT_TRUE(Unreachable(nowhere));
  // The list was the one structure holding this object, so destroying it makes the object
  // unreachable.
  Call("ds_list_destroy", {Num(0)});
  EXPECT_TRUE(Unreachable(inList));
}

}  // namespace
