// The loader's binding of names to slot ids, and the guard list of built-ins that need an instance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Core_Services.h"

namespace {

class VariableNamesTest : public ::testing::Test {
 protected:
  void TearDown() override { Variable_FreeNameTables(); }
};

// Ids 0 and 1 are taken before any name, whichever way the name comes in.
TEST_F(VariableNamesTest, NoNameGetsAPositionalId) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Variable_InitNameTables(0, 0);
    int32_t id = way == 0   ? Variable_BindName("length", TARGET_SELF, 0)
                 : way == 1 ? Variable_FindOrAddId("length")
                            : Variable_FindOrAddSlot(nullptr, "length") + VARIABLE_SLOT_BASE;
    EXPECT_EQ(id, VARIABLE_SLOT_BASE + VARIABLE_POSITIONAL_SLOTS);
    EXPECT_EQ(Variable_BoundSlotCount(), VARIABLE_POSITIONAL_SLOTS + 1);
  }
  // Tables never set up reserve them too.
  Variable_FreeNameTables();
  EXPECT_EQ(Variable_FindOrAddSlot(nullptr, "bb"), VARIABLE_POSITIONAL_SLOTS);
}

// The data numbers globals and instance names apart; bound, one name has one slot and two names never share.
TEST_F(VariableNamesTest, AGlobalAndAnInstanceNameShareASlotOnlyWhenTheyAreOneName) {
  Variable_InitNameTables(2, 2);
  int32_t ga = Variable_BindName("ga", TARGET_GLOBAL, 0);
  int32_t sb = Variable_BindName("sb", TARGET_SELF, 0);
  int32_t asGlobal = Variable_BindName("both", TARGET_GLOBAL, 1);
  int32_t asInstance = Variable_BindName("both", TARGET_SELF, 1);
  EXPECT_NE(ga, sb);
  EXPECT_EQ(asGlobal, asInstance);
  EXPECT_EQ(Variable_FindGlobal("ga"), ga - VARIABLE_SLOT_BASE);
  EXPECT_EQ(Variable_FindInstanceSlot("ga"), ga - VARIABLE_SLOT_BASE);
  EXPECT_EQ(Variable_FindGlobal("sb"), -1);
  EXPECT_EQ(Variable_FindOrAddId("sb"), sb);
  // A global added by name takes a slot of its own in both modes.
  int32_t added = Variable_FindOrAddSlot(nullptr, "added");
  for (int32_t id : {ga, sb, asGlobal}) EXPECT_NE(added, id - VARIABLE_SLOT_BASE);
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_GLOBAL, ga), "ga");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, sb), "sb");
}

// The order names get their ids: a new name takes the first id below the count handed out that no name
// holds (a gap the data's own numbering left), else the next one; a name found again keeps its id.
TEST_F(VariableNamesTest, NamesTakeTheFirstFreeIdInTurn) {
  enum Way { ADD, REGISTER, BIND_GLOBAL, BIND_SELF };
  struct Step {
    Way way;
    const char* name;
    int32_t slot;  // the data's number (REGISTER, BIND_*)
    int32_t id;    // the slot id the name gets
  };
  struct Case {
    const char* label;
    int32_t instanceCount;
    std::vector<Step> steps;
    int32_t bound;  // ids handed out at the end
  } cases[] = {
      {"in turn after the positional ids", 0,
       {{ADD, "a", -1, 2}, {ADD, "b", -1, 3}, {ADD, "a", -1, 2}, {ADD, "c", -1, 4}}, 5},
      {"gaps filled lowest first, then appended", 8,
       {{REGISTER, "x", 4, 4}, {REGISTER, "y", 6, 6}, {ADD, "a", -1, 2}, {ADD, "b", -1, 3}, {ADD, "c", -1, 5},
        {ADD, "d", -1, 7}, {ADD, "e", -1, 8}, {ADD, "x", -1, 4}},
       9},
      {"a gap filled by the data before an add reaches it", 10,
       {{REGISTER, "x", 5, 5}, {ADD, "a", -1, 2}, {REGISTER, "y", 3, 3}, {ADD, "b", -1, 4}, {ADD, "c", -1, 6},
        {REGISTER, "z", 8, 8}, {ADD, "d", -1, 7}, {ADD, "e", -1, 9}},
       10},
      {"the loader's bindings", 4,
       {{BIND_GLOBAL, "g", 0, 2}, {BIND_SELF, "s", 0, 3}, {BIND_SELF, "g", 1, 2}, {ADD, "a", -1, 4}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Variable_InitNameTables(2, c.instanceCount);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.name);
      int32_t id = step.way == ADD        ? Variable_FindOrAddSlot(nullptr, step.name)
                   : step.way == REGISTER ? Variable_RegisterName(step.name, TARGET_SELF, step.slot) - VARIABLE_SLOT_BASE
                   : Variable_BindName(step.name, step.way == BIND_GLOBAL ? TARGET_GLOBAL : TARGET_SELF, step.slot) -
                         VARIABLE_SLOT_BASE;
      EXPECT_EQ(id, step.id);
      EXPECT_EQ(Variable_FindInstanceSlot(step.name), step.id);
    }
    for (const Step& step : c.steps)
      EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, step.id + VARIABLE_SLOT_BASE), step.name);
    EXPECT_EQ(Variable_BoundSlotCount(), c.bound);
  }
}

// "n" followed by the number. Appended: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary string.
std::string NumberedName(int32_t i) {
  std::string name = "n";
  name += std::to_string(i);
  return name;
}

// Many names: each its own id in turn, found again by name and named back by id.
TEST_F(VariableNamesTest, ManyNamesKeepTheirIds) {
  Variable_InitNameTables(0, 0);
  constexpr int32_t kNames = 20000;
  for (int32_t i = 0; i < kNames; ++i)
    ASSERT_EQ(Variable_FindOrAddSlot(nullptr, NumberedName(i).c_str()), VARIABLE_POSITIONAL_SLOTS + i);
  EXPECT_EQ(Variable_BoundSlotCount(), VARIABLE_POSITIONAL_SLOTS + kNames);
  for (int32_t i = 0; i < kNames; i += 997) {
    std::string name = NumberedName(i);
    EXPECT_EQ(Variable_FindInstanceSlot(name.c_str()), VARIABLE_POSITIONAL_SLOTS + i);
    EXPECT_EQ(Variable_SlotNameAt(TARGET_SELF, VARIABLE_POSITIONAL_SLOTS + i), name);
  }
}

// Names added one by one grow their table by half again, not by a fixed step: 20,000 names ask the heap for a
// larger table a few dozen times, not hundreds.
namespace counted_heap {
int s_LargeRequests = 0;
void* Counting(size_t bytes) {
  if (bytes > 1024) ++s_LargeRequests;  // the tables; a name's own copy is far smaller
  return std::malloc(bytes);
}
}  // namespace counted_heap

TEST_F(VariableNamesTest, AddingNamesCopiesTheirTableAFewTimes) {
  SystemAllocFn saved = g_CoreServices.systemAlloc;
  g_CoreServices.systemAlloc = counted_heap::Counting;
  counted_heap::s_LargeRequests = 0;
  Variable_InitNameTables(0, 0);
  for (int32_t i = 0; i < 20000; ++i) Variable_FindOrAddId(("n" + std::to_string(i)).c_str());
  g_CoreServices.systemAlloc = saved;
  EXPECT_EQ(Variable_BoundSlotCount(), VARIABLE_POSITIONAL_SLOTS + 20000);
  EXPECT_LT(counted_heap::s_LargeRequests, 100);
}

// The name tables come from the memory manager: room the system heap cannot give (here nothing above 64 KiB)
// ends the run with the out-of-memory report, never with a write through null.
TEST(VariableNamesDeathTest, TablesTheHeapCannotGiveEndWithTheReport) {
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"the tables a game declares", [] { Variable_InitNameTables(0, 100000); }},
      {"a global named far along", [] {
         Variable_InitNameTables(0, 0);
         Variable_RegisterName("far", TARGET_GLOBAL, 100000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          g_CoreServices.systemAlloc = [](size_t bytes) { return bytes > (size_t(64) << 10) ? nullptr : std::malloc(bytes); };
          c.make();
          std::fprintf(stderr, "made without memory\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Fatal Memory Error: Out of Memory!");
  }
}

TEST(FunctionRegistryGuard, NamesThatNoBuiltinHasAreKeptForStartUp) {
  ASSERT_EQ(Function_TakeUnknownRequired(), "");
  Function_RequireInstance({"zz_renamed_a", "zz_renamed_b"});
  EXPECT_EQ(Function_TakeUnknownRequired(), "zz_renamed_a, zz_renamed_b");
  EXPECT_EQ(Function_TakeUnknownRequired(), "");
}

}  // namespace
