// Generated-code style functions driving variables, built-ins by index, stack frames and runtime errors.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"

#include "ExecFixture.h"
#include "runner/core/Interface/Game_Interface.h"
#include "runner/core/Code/Instance_Mark.h"

using namespace exec_test;

namespace {
// ID_HP and ID_LIVES are the same number. The function called, or the target passed with it,
// decides whether it means an instance variable or a global.
constexpr int32_t ID_HP = VARIABLE_SLOT_BASE + 0;
constexpr int32_t ID_SCORE = VARIABLE_SLOT_BASE + 1;
constexpr int32_t ID_LIVES = VARIABLE_SLOT_BASE + 0;  // global slot 0

// The indices are filled in by RegisterOnce. While g_AddIndex is -1 nothing has been registered,
// which is the test RegisterOnce makes.
int32_t g_AddIndex = -1;
int32_t g_NameIndex = -1;
int32_t g_FailIndex = -1;
std::string g_SeenName;

// Adds the real field of each argument without looking at its kind, so callers must pass numbers.
// No arguments give 0.
void F_Add(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double sum = 0;
  for (int32_t i = 0; i < argc; ++i) sum += args[i].real;
  result = RValue_Real(sum);
}
// Records the current built-in's name, calls add by index, then records it again.
void F_Name(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*) {
  // The name is copied into a string at once, because the nested call below changes which built-in
  // is current. Reading it again afterwards shows whether the outer name was put back.
  g_SeenName = g_CurrentBuiltinName;
  RValue one = RValue_Real(1), r = RValue_Undefined();
  RValue* args[1] = {&one};
  CallBuiltinByIndex(self, other, &r, 1, g_AddIndex, args);
  g_SeenName += std::string("/") + g_CurrentBuiltinName;
  result = r;
}
// Reads a number argument: the getter reports a wrong kind under this built-in's name.
void F_Fail(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { result = RValue_Real(Arg_GetReal(args, 0)); }
// Reads a number as text: a made text that the call releases afterwards.
void F_Text(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { RValue::SetString(&result, Arg_GetString(args, 0)); }
// Calls test_fail from inside itself.
int32_t g_FailIndexForNested = -1;
// The failing call comes first and gets the same argument, so one wrong argument gives two errors:
// the inner built-in's, then this one's.
void F_Outer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  RValue* pass[1] = {&args[0]};
  CallBuiltinByIndex(self, other, &result, argc, g_FailIndexForNested, pass);
  result = RValue_Real(Arg_GetReal(args, 0));
}

void RegisterOnce() {
  // The function registry outlives a single test, and adding a name twice makes a second entry.
  // This guard keeps the SetUp of each test from adding them all again.
  if (g_AddIndex >= 0) return;
  Function_Add("test_add", F_Add, -1, 0);
  Function_Add("test_name", F_Name, 0, 1);
  Function_Add("test_fail", F_Fail, 1, 0);
  Function_Add("test_outer", F_Outer, 1, 0);
  StackTrace_RegisterBuiltins();
  Function_Find("test_add", &g_AddIndex);
  Function_Find("test_name", &g_NameIndex);
  Function_Find("test_fail", &g_FailIndex);
  g_FailIndexForNested = g_FailIndex;
}

// Script: hp of self += argument0 through a built-in; returns the new hp.
void zbl_Script_scr_heal(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  StackTraceScope st("zbl_Script_scr_heal");
  st.Line(1);
  RValue hp = RValue_Undefined();
  Variable_GetValue_Direct(self, ID_HP, ARRAY_INDEX_WHOLE, &hp);
  // Without an argument hp is passed twice and so doubled. With hp 10 and argument 3 the built-in
  // adds 10 + 3 and gives 13.
  RValue* callArgs[2] = {&hp, argc > 0 ? args[0] : &hp};
  RValue sum = RValue_Undefined();
  CallBuiltinByIndex(self, other, &sum, 2, g_AddIndex, callArgs);
  Variable_SetValue_Direct(self, ID_HP, ARRAY_INDEX_WHOLE, &sum);
  st.Line(2);
  // The caller gets its own value for the new hp, since sum is local to this function.
  result->CopyFrom(sum);
}

// Object event: heals self by 3, copies self.hp into other.score.
void zbl_Object_obj_goomba_Step_0(CInstance* self, CInstance* other) {
  StackTraceScope st("zbl_Object_obj_goomba_Step_0");
  st.Line(4);
  RValue three = RValue_Real(3), r = RValue_Undefined();
  RValue* args[1] = {&three};
  // r comes back as the new hp of self, not as the amount healed. The write below therefore gives
  // other the full 13 when self began at 10.
  zbl_Script_scr_heal(self, other, &r, 1, args);
  st.Line(5);
  Variable_SetValue_Direct(other, ID_SCORE, ARRAY_INDEX_WHOLE, &r);
}

class Exec : public World {
 protected:
  void SetUp() override {
    // The base set-up comes first, so the services and name tables are in place before the
    // built-ins are registered.
    World::SetUp();
    RegisterOnce();
  }
};
}  // namespace

TEST_F(Exec, GeneratedEventReadsAndWritesSelfAndOther) {
  AddObject(0, "obj_goomba");
  CInstance* goomba = Spawn(0);
  CInstance* player = Spawn(0);
  SetSlot(goomba, 0, 10);
  zbl_Object_obj_goomba_Step_0(goomba, player);
  EXPECT_EQ(Slot(goomba, 0), 13);
  EXPECT_EQ(Slot(player, 1), 13);
  // Each StackTraceScope takes its frame off when it goes out of scope, the script's before the
  // event's, which leaves the head null again.
  EXPECT_EQ(head, nullptr);  // every frame popped
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Exec, ReadsByTargetFindTheFirstInstance) {
  CObject* parent = AddObject(1, "obj_enemy");
  AddObject(2, "obj_goomba", parent);
  CInstance* a = Spawn(2);
  CInstance* b = Spawn(1);
  SetSlot(a, 0, 1);
  SetSlot(b, 0, 2);
  RValue out = RValue_Undefined();
  // a was spawned before b and so stands first in the room list, which makes the answer for all
  // instances 1 and not 2.
  EXPECT_TRUE(Variable_GetValue(TARGET_ALL, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 1);
  EXPECT_TRUE(Variable_GetValue(1, ID_HP, ARRAY_INDEX_WHOLE, &out));  // parent finds its child first
  EXPECT_EQ(out.real, 1);
  EXPECT_TRUE(Variable_GetValue(b->id, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 2);
  // This call takes the bare slot number 0, not an id with VARIABLE_SLOT_BASE added as the reads
  // above do.
  EXPECT_TRUE(Variable_GetSlotOfTarget(2, 0, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 1);
  EXPECT_FALSE(g_InstanceNotFound);

  // Missing targets leave out untouched and set the flag.
  out = RValue_Real(77);
  // Only b is marked here, so reading it by id fails while a can still be found. Reading from all
  // instances fails only once a is deactivated too.
  Instance_SetMarked(b);
  EXPECT_FALSE(Variable_GetValue(b->id, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_TRUE(g_InstanceNotFound);
  EXPECT_FALSE(Variable_GetValue(55, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_FALSE(Variable_GetValue(TARGET_NOONE, ID_HP, ARRAY_INDEX_WHOLE, &out));
  a->deactivated = 1;
  EXPECT_FALSE(Variable_GetValue(TARGET_ALL, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_TRUE(g_InstanceNotFound);
  // The value set before the four failed reads is still there, so a caller can put a default in
  // out beforehand.
  EXPECT_EQ(out.real, 77);
}

TEST_F(Exec, PendingInstancesBelongByAncestryForReadsAndExactlyForSlotReads) {
  CObject* parent = AddObject(1, "obj_enemy");
  AddObject(2, "obj_goomba", parent);
  // Made by hand and not with Spawn, so it is in neither the room list nor the id map. It can be
  // found only through the change list, and the test has to delete it.
  CInstance* changed = new CInstance(0, 0, 100900, 2, false);  // on no object list yet
  SetSlot(changed, 0, 9);
  g_ObjectChangeList.Add(changed);
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue(1, ID_HP, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 9);
  // The instance's object is 2, whose parent is 1. The read by ancestry above accepts target 1,
  // but the slot read wants the exact object and accepts only 2.
  EXPECT_FALSE(Variable_GetSlotOfTarget(1, 0, ARRAY_INDEX_WHOLE, &out));
  EXPECT_TRUE(Variable_GetSlotOfTarget(2, 0, ARRAY_INDEX_WHOLE, &out));
  // Emptied before the delete, so that the list never holds a pointer to a freed instance.
  g_ObjectChangeList.Clear();
  delete changed;
}

// Game code reads another target's own variables by slot: a changed instance belongs to its object only,
// and the instance-not-found flag of the bytecode machine is left as it was.
TEST_F(Exec, GameCodeReadsAnotherTargetsVariablesBySlot) {
  CObject* parent = AddObject(1, "obj_enemy");
  AddObject(2, "obj_goomba", parent);
  CInstance* changed = new CInstance(0, 0, 100900, 2, false);  // on no object list yet
  SetSlot(changed, 0, 9);
  g_ObjectChangeList.Add(changed);
  RValue out = RValue_Real(77);
  // The flag is raised before a read that succeeds and lowered before one that fails. Each is the
  // opposite of what the bytecode reads would leave, so any write to it would show.
  g_InstanceNotFound = true;
  EXPECT_TRUE(Target_Get(2, ID_HP, &out));
  EXPECT_EQ(out.real, 9);
  EXPECT_TRUE(g_InstanceNotFound);
  g_InstanceNotFound = false;
  out = RValue_Real(77);
  EXPECT_FALSE(Target_Get(1, ID_HP, &out));
  EXPECT_EQ(out.real, 77);
  EXPECT_FALSE(g_InstanceNotFound);
  g_ObjectChangeList.Clear();
  delete changed;
}

TEST_F(Exec, WritesToAllTargetsAndTheMissingInstanceMessages) {
  AddObject(1, "obj_coin");
  AddObject(2, "obj_empty");
  CInstance* a = Spawn(1);
  CInstance* b = Spawn(1);
  RValue v = RValue_Real(5);
  // Both coins get the value, unlike a read by target, which stops at the first instance found.
  EXPECT_TRUE(Variable_SetValueAll(1, ID_SCORE, ARRAY_INDEX_WHOLE, &v));
  EXPECT_EQ(Slot(a, 1), 5);
  EXPECT_EQ(Slot(b, 1), 5);
  v = RValue_Real(6);
  EXPECT_TRUE(Variable_SetValueAll(TARGET_ALL, ID_SCORE, ARRAY_INDEX_WHOLE, &v));
  EXPECT_EQ(Slot(b, 1), 6);
  EXPECT_TRUE(Variable_SetSlotOfTarget(b->id, 1, ARRAY_INDEX_WHOLE, &v));
  EXPECT_TRUE(Errors().empty());

  // A missing object is reported with its index and name, and an unregistered index has "(null)"
  // for the name. The last target lies in the range of instance ids, so its message has only the
  // number.
  struct Case {
    int32_t target;
    const char* message;
  } cases[] = {
      {2, "Unable to find any instance for object index '2' name 'obj_empty'"},
      {9, "Unable to find any instance for object index '9' name '(null)'"},
      {100777, "Unable to find any instance for object index '100777'"},
  };
  for (const Case& c : cases) {
    Errors().clear();
    Variable_SetValueAll(c.target, ID_SCORE, ARRAY_INDEX_WHOLE, &v);
    ASSERT_EQ(Errors().size(), 1u) << c.target;
    EXPECT_EQ(Errors()[0], c.message);
  }
  Errors().clear();
  // Writing to no one fails without a message, while the missing targets in the table above each
  // report an error.
  EXPECT_FALSE(Variable_SetValueAll(TARGET_NOONE, ID_SCORE, ARRAY_INDEX_WHOLE, &v));
  EXPECT_TRUE(Errors().empty());
  // With both coins marked no instance is left to write to, so even the target for all instances
  // reports an error, and the message shows its number, -3.
  Instance_SetMarked(a);
  Instance_SetMarked(b);
  Variable_SetValueAll(TARGET_ALL, ID_SCORE, ARRAY_INDEX_WHOLE, &v);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find any instance for object index '-3'");
}

// Object names that the missing-variable messages quote, by target.
TEST_F(Exec, TargetObjectNamesForMessages) {
  AddObject(1, "obj_coin");
  AddObject(2, "obj_block");
  EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "<unknown_object>");
  EXPECT_TRUE(g_InstanceNotFound);
  // Lowered by hand after the empty-room lookup raised it, so the check after the table can show
  // that none of those lookups raises it again.
  g_InstanceNotFound = false;
  CInstance* a = Spawn(2);
  CInstance* b = Spawn(1);
  // The room now starts with a, an obj_block, so that is the name for all instances. An
  // unregistered object index gives "<undefined>", but a missing instance id gives
  // "<unknown_object>".
  struct Case {
    int32_t target;
    const char* name;
  } cases[] = {
      {TARGET_ALL, "obj_block"},       {1, "obj_coin"},
      {7, "<undefined>"},              {b->id, "obj_coin"},
      {100999, "<unknown_object>"},    {TARGET_SELF, "<unknown_object>"},
      {TARGET_NOONE, "<unknown_object>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Variable_TargetObjectName(c.target), c.name) << c.target;
  EXPECT_FALSE(g_InstanceNotFound);
  Instance_SetMarked(b);
  EXPECT_STREQ(Variable_TargetObjectName(b->id), "<unknown_object>");
  a->deactivated = 1;
  EXPECT_STREQ(Variable_TargetObjectName(TARGET_ALL), "<unknown_object>");
  EXPECT_TRUE(g_InstanceNotFound);
}

namespace {
float g_X = 0;
// With no instance the getter answers from g_X, so it can also be called where there is no self.
bool GetX(CInstance* inst, int32_t, RValue* out) {
  *out = RValue_Real(inst ? inst->x : g_X);
  return true;
}
// Needs an instance, because it writes through the pointer without a check. The value is narrowed
// to float, and the tests write 12 and 0.5, which a float holds exactly.
bool SetX(CInstance* inst, int32_t, RValue* v) {
  inst->x = float(v->real);
  return true;
}
}  // namespace

TEST_F(Exec, BuiltinVariablesGoThroughGetterAndSetter) {
  Variable_BuiltIn_Init();
  ASSERT_TRUE(Variable_BuiltIn_Add("x", GetX, SetX));
  // Without a setter the variable is read-only: the write further down returns false.
  ASSERT_TRUE(Variable_BuiltIn_Add("fps", GetX, nullptr));
  int32_t idX = Variable_BuiltIn_Find("x");
  int32_t idFps = Variable_BuiltIn_Find("fps");
  // Ids are given out from 0 in the order of adding, so the first variable added has id 0.
  EXPECT_EQ(idX, 0);
  EXPECT_EQ(Variable_BuiltIn_Find("y"), -1);
  EXPECT_EQ(Variable_FindIdByName("x", 3), idX);
  AddObject(0, "obj");
  CInstance* i = Spawn(0, 4, 0);
  RValue v = RValue_Real(12);
  EXPECT_TRUE(Variable_SetValue_Direct(i, idX, ARRAY_INDEX_WHOLE, &v));
  EXPECT_EQ(i->x, 12);
  EXPECT_FALSE(Variable_SetValue_Direct(i, idFps, ARRAY_INDEX_WHOLE, &v));
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(i, idX, ARRAY_INDEX_WHOLE, &out));
  EXPECT_EQ(out.real, 12);
  EXPECT_STREQ(Variable_BuiltIn_Name(idFps), "fps");
  EXPECT_STREQ(Variable_BuiltIn_Name(7), "<unknown built-in variable>");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, idX), "x");
  Variable_BuiltIn_Free();
}

// Ids below the built-in count go to their getter and setter, other ids below VARIABLE_SLOT_BASE reach
// nothing, and the rest are the instance's own variables.
TEST_F(Exec, VariableIdsReachABuiltinTheInstancesOwnVariableOrNothing) {
  Variable_BuiltIn_Init();
  ASSERT_TRUE(Variable_BuiltIn_Add("x", GetX, SetX));
  ASSERT_TRUE(Variable_BuiltIn_Add("unreadable", nullptr, nullptr));
  AddObject(0, "obj");
  CInstance* i = Spawn(0, 4, 0);
  // The two flags are the return values expected from the calls. They can differ: for ids 50000
  // and -1 the write returns true although the read finds nothing.
  struct Row {
    const char* what;
    int32_t id;
    bool read, written;
  };
  const Row rows[] = {
      {"built-in", 0, true, true},
      {"built-in without getter or setter", 1, false, false},
      {"past the built-ins", 2, false, false},
      {"last built-in id", 9999, false, false},
      {"below the own variables", 50000, false, true},
      {"negative", -1, false, true},
      {"own variable", ID_HP, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row writes its own number, such as 0.5 for id 0 and 9999.5 for id 9999, so a value that
    // landed under another row's id could be told apart.
    RValue v = RValue_Real(row.id + 0.5);
    EXPECT_EQ(Variable_SetValue_Direct(i, row.id, ARRAY_INDEX_WHOLE, &v), row.written);
    RValue out = RValue_Undefined();
    EXPECT_EQ(Variable_GetValue_Direct(i, row.id, ARRAY_INDEX_WHOLE, &out), row.read);
    if (row.read) { EXPECT_EQ(out.real, row.id + 0.5); }
  }
  // x still holds what the first row wrote, so none of the later ids reached the built-in's
  // setter.
  EXPECT_EQ(i->x, 0.5f);
  EXPECT_TRUE(Errors().empty());
  Variable_BuiltIn_Free();
}

// A real written over an own variable releases what it held; an element write makes an array.
TEST_F(Exec, RealsWrittenOverOwnVariablesReleaseWhatTheyHeld) {
  AddObject(0, "obj");
  CInstance* i = Spawn(0);
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "shared");
  ASSERT_TRUE(Variable_SetValue_Direct(i, ID_HP, ARRAY_INDEX_WHOLE, &text));
  // One reference belongs to the local text and one to the instance variable. Writing the number
  // over the variable drops the second, which leaves 1.
  EXPECT_EQ(text.str->refCount, 2);
  RValue three = RValue_Real(3);
  ASSERT_TRUE(Variable_SetValue_Direct(i, ID_HP, ARRAY_INDEX_WHOLE, &three));
  EXPECT_EQ(text.str->refCount, 1);

  // Writing element 2 turns the variable into an array. Reading it whole shares that array, so the
  // count is 2 until the variable is overwritten with a number.
  ASSERT_TRUE(Variable_SetValue_Direct(i, ID_SCORE, 2, &three));
  RValue array = RValue_Undefined();
  ASSERT_TRUE(Variable_GetValue_Direct(i, ID_SCORE, ARRAY_INDEX_WHOLE, &array));
  ASSERT_EQ(array.Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_EQ(array.arr->refCount, 2);
  RValue element = RValue_Undefined();
  ASSERT_TRUE(Variable_GetValue_Direct(i, ID_SCORE, 2, &element));
  EXPECT_EQ(element.real, 3);
  ASSERT_TRUE(Variable_SetValue_Direct(i, ID_SCORE, ARRAY_INDEX_WHOLE, &three));
  EXPECT_EQ(array.arr->refCount, 1);
  RValue score = RValue_Undefined();
  ASSERT_TRUE(Variable_GetValue_Direct(i, ID_SCORE, ARRAY_INDEX_WHOLE, &score));
  EXPECT_EQ(score.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(score.real, 3);
  // The locals hold the last references to the array and the text, so they are released here by
  // hand.
  RValue_Clear(&array);
  RValue_Clear(&text);
}

namespace {
std::string g_Box;
void CaptureBox(const char* t) { g_Box = t; }
// Only fills the getter place of an entry. The test that uses it looks names up and never reads a
// value.
bool NoGet(CInstance*, int32_t, RValue*) { return false; }
}  // namespace

TEST_F(Exec, TheFiveHundredAndFirstBuiltinVariableIsRefused) {
  Variable_BuiltIn_Init();
  g_CoreServices.showMessageBox = CaptureBox;
  char name[16];
  // Fills the table with v0 to v499, which get the ids 0 to 499. The next one added has no room
  // left.
  for (int i = 0; i < 500; ++i) {
    std::snprintf(name, sizeof name, "v%d", i);
    ASSERT_TRUE(Variable_BuiltIn_Add(name, NoGet, nullptr));
  }
  // The refusal shows in four ways: a false return, a message box, an unchanged count and a name
  // that cannot be found.
  EXPECT_FALSE(Variable_BuiltIn_Add("extra", NoGet, nullptr));
  EXPECT_EQ(g_Box, "INTERNAL ERROR: Adding too many variables");
  EXPECT_EQ(Variable_BuiltIn_Count(), 500);
  EXPECT_EQ(Variable_BuiltIn_Find("extra"), -1);
  EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
  g_CoreServices.showMessageBox = nullptr;
  Variable_BuiltIn_Free();
}

TEST_F(Exec, GlobalsKeepAttributesAndUnsetBuiltinNamesGiveFunctionObjects) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetGlobal(ID_LIVES, ARRAY_INDEX_WHOLE, &out));
  // Reading a global that was never written still succeeds. The unset kind, not the return value,
  // tells the caller so.
  EXPECT_EQ(out.Kind(), VALUE_UNSET);
  RValue v = RValue_Real(3);
  Variable_SetGlobal(ID_LIVES, ARRAY_INDEX_WHOLE, &v);
  RValue* cell = g_GlobalObject->GetSlot(0);
  // The first write to the fresh cell gives it flags 7. After they are set to 1 by hand, a second
  // write must leave them alone, so existing attributes outlast an assignment.
  EXPECT_EQ(cell->flags, 7u);
  cell->flags = 1;
  Variable_SetGlobal(ID_LIVES, ARRAY_INDEX_WHOLE, &v);
  EXPECT_EQ(cell->flags, 1u);

  // The global has the name of a built-in and is never assigned. Reading it therefore gives a
  // function object for test_add and not an unset value.
  Variable_RegisterName("test_add", TARGET_GLOBAL, 1);
  out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetGlobal(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_WHOLE, &out));
  ASSERT_EQ(out.Kind(), VALUE_OBJECT);
  EXPECT_EQ(out.obj->objectKind, OBJECT_KIND_FUNCTION);
  EXPECT_EQ(static_cast<CScriptRef*>(out.obj)->native, F_Add);
  EXPECT_STREQ(RValue_KindName(&out), "method");
  // The function object was made by the read, and the test frees it itself.
  QbObjectBase::Free(out.obj);

  // Ids just outside the range count as undefined: 99999 is one below the first global id, and
  // 110000 is 100000 + 10000, one past the last flag.
  EXPECT_FALSE(Variable_Global_IsDefined(99999));
  EXPECT_FALSE(Variable_Global_IsDefined(110000));
  // The buffer is handed over below and not freed here. Flag 3 answers for id 100003, that is
  // 100000 + 3.
  auto* flags = static_cast<uint8_t*>(std::calloc(10000, 1));
  flags[3] = 1;  // as a restored save game sets them
  Variable_Global_ReplaceFlags(flags, 10000);
  EXPECT_TRUE(Variable_Global_IsDefined(100003));
  EXPECT_FALSE(Variable_Global_IsDefined(100002));
}

TEST_F(Exec, VariableNamesForMessages) {
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_GLOBAL, ID_LIVES), "lives");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_GLOBAL, VARIABLE_SLOT_BASE + 3), "<unknown variable>");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, ID_SCORE), "score");
  // A target in the range of instance ids uses the instance names, although no instance 100005
  // exists. The name depends on the slot, not on a live instance.
  EXPECT_STREQ(Variable_GetName(nullptr, 100005, ID_HP), "hp");
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_OTHER, ID_HP), "<unknown variable>");
  // A slot beyond the name array is still entered in the name map.
  EXPECT_EQ(Variable_RegisterName("far", TARGET_SELF, 40), VARIABLE_SLOT_BASE + 40);
  EXPECT_EQ(Variable_FindInstanceSlot("far"), 40);
  EXPECT_STREQ(Variable_GetName(nullptr, TARGET_SELF, VARIABLE_SLOT_BASE + 40), "far");
  // Without a scope an existing name gives back the id it already has, while an unknown name gives
  // -1 and is not added.
  EXPECT_EQ(Variable_RegisterName("lives", TARGET_UNSCOPED, 0), ID_LIVES);
  EXPECT_EQ(Variable_RegisterName("nothing", TARGET_UNSCOPED, 0), -1);
  // Script objects share the slot id of an instance variable of the same name.
  QbObjectBase a(0, VALUE_UNSET), b(0, VALUE_UNSET);
  // Both objects get slot 1 for "score", the slot registered for instances, but each keeps its own
  // value in it.
  a.AddReal("score", 1, 7);
  b.AddReal("score", 2, 7);
  EXPECT_EQ(Variable_FindSlot(&a, "score"), 1);
  EXPECT_TRUE(a.HasOwnProperty("score"));
  EXPECT_EQ(a.GetSlot(1)->real, 1);
  EXPECT_EQ(b.GetSlot(1)->real, 2);
  // A new property name gets a new slot id.
  a.AddBool("fresh", true, 1);
  EXPECT_EQ(Variable_FindInstanceSlot("fresh"), 2);  // next after the registered names
  // A cell made by a read is no own property.
  a.FindOrAddCell("ghost");
  EXPECT_FALSE(a.HasOwnProperty("ghost"));
}

TEST_F(Exec, CodeLocalsAreReadFromTheChunkAndRefusedWhenTheyLeaveIt) {
  // FORM with names at 4 ("zbl_Script_scr_a") and 21 ("count").
  std::vector<uint8_t> form(64, 0);
  // The 17 bytes include the closing zero, so the second name can start at 4 + 17 = 21.
  std::memcpy(&form[4], "zbl_Script_scr_a", 17);
  std::memcpy(&form[21], "count", 6);
  // Appends a 32-bit number with its low byte first, the order in which the chunk is read.
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  };
  std::vector<uint8_t> chunk;
  // Builds 20 bytes: the number of code entries, then for this entry its count of locals and its
  // name offset 4, then a 0 and the local's name offset 21.
  u32(chunk, 1);
  u32(chunk, 1);
  u32(chunk, 4);
  u32(chunk, 0);
  u32(chunk, 21);
  ASSERT_TRUE(Variable_LoadCodeLocals(chunk.data(), chunk.size(), form.data(), form.size()));
  EXPECT_STREQ(Variable_GetName("zbl_Script_scr_a", TARGET_LOCAL, VARIABLE_SLOT_BASE), "count");
  EXPECT_STREQ(Variable_GetName("zbl_Script_scr_a", TARGET_LOCAL, VARIABLE_SLOT_BASE + 1), "<unknown variable>");
  // A local's name means something only within one piece of code, so the lookup needs the running
  // code's name. It goes back to null so that later lookups do not see these locals.
  g_RunningCodeName = "zbl_Script_scr_a";
  EXPECT_EQ(Variable_FindIdByName("count", 2), VARIABLE_SLOT_BASE);
  g_RunningCodeName = nullptr;
  // Hostile: a count of locals past the chunk, a name offset past the form.
  std::vector<uint8_t> bad = chunk;
  // Byte 4 is the low byte of the locals count. It becomes 200, far more than a chunk of 20 bytes
  // can hold.
  bad[4] = 200;
  EXPECT_FALSE(Variable_LoadCodeLocals(bad.data(), bad.size(), form.data(), form.size()));
  bad = chunk;
  // Byte 16 is the low byte of the local's name offset. It becomes 250, while the form is only 64
  // bytes long.
  bad[16] = 250;
  EXPECT_FALSE(Variable_LoadCodeLocals(bad.data(), bad.size(), form.data(), form.size()));
  // Claims 2147483647 code entries in a chunk that ends right after the count, so the count must
  // be refused before anything is read on its word.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(Variable_LoadCodeLocals(huge.data(), huge.size(), form.data(), form.size()));
}

TEST_F(Exec, CallBuiltinByIndexReleasesTheResultAndNamesTheRunningBuiltin) {
  RValue result = RValue_Undefined();
  // The result starts out holding a text, so the call has to deal with an old value before it
  // stores the new one.
  RValue::SetString(&result, "old");
  RValue* none[1] = {nullptr};
  CallBuiltinByIndex(nullptr, nullptr, &result, 0, g_NameIndex, none);
  EXPECT_EQ(result.real, 1);
  EXPECT_EQ(g_SeenName, "test_name/test_name");  // restored after the nested call
  // Outside any call there is no current built-in, so the outermost call has to put null back.
  EXPECT_EQ(g_CurrentBuiltin, nullptr);

  RValue text = RValue_Undefined();  // the wrong kind for a number
  RValue* textArg[1] = {&text};
  CallBuiltinByIndex(nullptr, nullptr, &result, 1, g_FailIndex, textArg);
  ASSERT_EQ(Errors().size(), 1u);
  // Looking backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(Errors()[0].rfind("test_fail argument 1 incorrect type (undefined) expecting a Number", 0), 0u) << Errors()[0];
  // Called from inside another built-in, each names itself.
  Errors().clear();
  int32_t outer = -1;
  ASSERT_TRUE(Function_Find("test_outer", &outer));
  CallBuiltinByIndex(nullptr, nullptr, &result, 1, outer, textArg);
  // The inner built-in fails first. The second message carries the outer name again, so the
  // current built-in was restored after the nested call.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0].rfind("test_fail argument 1", 0), 0u) << Errors()[0];
  EXPECT_EQ(Errors()[1].rfind("test_outer argument 1", 0), 0u) << Errors()[1];

  Errors().clear();
  // One past the last index and -1 are both refused. Each reports an error of its own, and the
  // result ends up undefined rather than keeping an earlier value.
  CallBuiltinByIndex(nullptr, nullptr, &result, 0, Function_Count(), none);
  CallBuiltinByIndex(nullptr, nullptr, &result, 0, -1, none);
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

// Gives its first argument back, with "!" after a text.
void F_Echo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) {
  // The new text is built as a separate string before the result is set, because it is made from
  // the argument's own text.
  if (args[0].Kind() == VALUE_STRING) {
    RValue::SetString(&result, (std::string(RValue_GetText(&args[0])) + "!").c_str());
    return;
  }
  result.CopyFrom(args[0]);
}

TEST_F(Exec, CallBuiltinByIndexReadsAnArgumentThatIsTheResultVariable) {
  Function_Add("test_echo", F_Echo, 1, 0);
  int32_t echo = -1;
  ASSERT_TRUE(Function_Find("test_echo", &echo));

  // s = test_echo(s): the argument is the result variable itself.
  RValue s = RValue_Undefined();
  RValue::SetString(&s, "hi");
  RValue* self[1] = {&s};
  // If the call cleared the result before reading its arguments, "hi" would be lost. The "!" shows
  // that the built-in saw the old text.
  CallBuiltinByIndex(nullptr, nullptr, &s, 1, echo, self);
  ASSERT_EQ(s.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_GetText(&s), "hi!");
  // Only s holds the new text. A higher count would mean that the call kept a reference.
  EXPECT_EQ(s.str->refCount, 1);
  RValue_Clear(&s);

  // An array given back to the variable that held it keeps its elements, one reference and no
  // stale owner; one held elsewhere too is shared, not lost.
  RValue a = RValue_Undefined();
  RValue seven = RValue_Real(7);
  RValue_ArraySet(&a, &seven, 2);
  // Remembered so that the test can tell the same array coming back from an equal copy of it.
  RefArray* record = a.arr;
  RValue* arrayArg[1] = {&a};
  CallBuiltinByIndex(nullptr, nullptr, &a, 1, echo, arrayArg);
  ASSERT_EQ(a.arr, record);
  EXPECT_EQ(a.arr->refCount, 1);
  // Either no owner or a itself is right here. A pointer to some temporary argument slot would
  // outlive what it points to.
  EXPECT_TRUE(a.arr->owner == nullptr || a.arr->owner == &a);
  EXPECT_EQ(RValue_ArrayElementPtr(&a, 2)->real, 7);

  RValue_Clear(&a);

  RValue b = RValue_Undefined();
  RValue_ArraySet(&b, &seven, 0);
  ASSERT_EQ(b.arr->owner, &b);
  RValue other;
  // The copy shares the array, which now has two holders while its owner is still b.
  RValue::CopyConstruct(&other, b);
  RValue number = RValue_Real(3);
  RValue* numberArg[1] = {&number};
  CallBuiltinByIndex(nullptr, nullptr, &b, 1, echo, numberArg);  // b = test_echo(3)
  EXPECT_EQ(b.Kind(), VALUE_REAL);
  // Overwriting b drops one of the two references. The owner has to be cleared as well, or the
  // array would go on naming a variable that no longer holds it.
  EXPECT_EQ(other.arr->refCount, 1);
  EXPECT_EQ(other.arr->owner, nullptr);  // b no longer holds it
  RValue_Clear(&other);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Exec, CallBuiltinByIndexNamesANegativeArgumentCount) {
  RValue result = RValue_Undefined();
  RValue::SetString(&result, "old");
  RValue* none[1] = {nullptr};
  CallBuiltinByIndex(nullptr, nullptr, &result, -2, g_AddIndex, none);
  ASSERT_EQ(Errors().size(), 1u);
  // The message gives both the count and the function's name, and the old text in the result is
  // replaced by undefined instead of being left.
  EXPECT_EQ(Errors()[0].rfind("Negative argument count -2 calling function test_add", 0), 0u) << Errors()[0];
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

namespace {
// What the recording built-in was handed: its count and the first g_ReadSlots slots (-1 for undefined).
int32_t g_ReadSlots = 0;
int32_t g_HandedCount = -1;
std::vector<double> g_Handed;
void F_Record(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  g_HandedCount = argc;
  g_Handed.clear();
  // May read past argc on purpose, as far as the registered count, where the call promises
  // undefined values. -1 cannot be mistaken for an argument, since those are 0.5 and up.
  for (int32_t i = 0; i < g_ReadSlots; ++i) g_Handed.push_back(args[i].Kind() == VALUE_REAL ? args[i].real : -1);
  result = RValue_Real(argc);
}
int32_t RecordingBuiltin(const char* name, int32_t registered) {
  int32_t index = -1;
  // Added only when the name is missing, so another run in the same process uses the first entry
  // again.
  if (!Function_Find(name, &index)) Function_Add(name, F_Record, registered, 0);
  return Function_Find(name, &index) ? index : -1;
}
}  // namespace

// Whatever the count, short or past the slots kept on the stack, each argument reaches the built-in in
// its place, and the slots up to the registered count past it are undefined.
TEST_F(Exec, CallBuiltinByIndexHandsEveryArgumentInItsPlace) {
  constexpr int32_t kMost = 80;
  std::vector<RValue> values(kMost);
  std::vector<RValue*> argv(kMost);
  for (int32_t i = 0; i < kMost; ++i) {  // the values lie in the reverse order of the arguments
    // Argument 0 lies in values[79] and argument 79 in values[0]. A call that walked the values in
    // memory instead of following argv would hand them over in the wrong order.
    values[size_t(kMost - 1 - i)] = RValue_Real(i + 0.5);
    argv[size_t(i)] = &values[size_t(kMost - 1 - i)];
  }
  const struct {
    const char* name;
    int32_t registered;
  } builtins[] = {{"test_record_any", -1}, {"test_record_70", 70}};
  for (const auto& b : builtins) {
    int32_t index = RecordingBuiltin(b.name, b.registered);
    ASSERT_GE(index, 0);
    // The largest count, 79, stays below the 80 pointers in argv. The counts lie on both sides of
    // the registered 70, so slots have to be filled up in some cases and not in others.
    for (int32_t argc : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 63, 64, 65, 70, 79}) {
      SCOPED_TRACE(std::string(b.name) + " with " + std::to_string(argc));
      // Takes the larger of the two counts. With 3 arguments, test_record_70 reads 70 slots, of
      // which 67 must be undefined; test_record_any reads just the 3.
      g_ReadSlots = argc > b.registered ? argc : b.registered;
      RValue result = RValue_Undefined();
      CallBuiltinByIndex(nullptr, nullptr, &result, argc, index, argv.data());
      EXPECT_EQ(result.real, argc);
      EXPECT_EQ(g_HandedCount, argc);
      ASSERT_EQ(g_Handed.size(), size_t(g_ReadSlots));
      for (int32_t i = 0; i < g_ReadSlots; ++i) ASSERT_EQ(g_Handed[size_t(i)], i < argc ? i + 0.5 : -1) << i;
    }
  }
  EXPECT_TRUE(Errors().empty());
}

namespace {
// Registers a one-argument test built-in and gives its index (-1 when it cannot be found).
int32_t Added(const char* name, TRoutine function) {
  // Adding a name again makes another entry, and the lookup gives the first one. Two tests add
  // test_text this way, and both get a working index.
  Function_Add(name, function, 1, 0);
  int32_t index = -1;
  return Function_Find(name, &index) ? index : -1;
}

// The result of built-in `index` called with the number 12 (the caller clears it).
RValue CalledWithTwelve(int32_t index) {
  RValue number = RValue_Real(12), result = RValue_Undefined();
  RValue* args[1] = {&number};
  CallBuiltinByIndex(nullptr, nullptr, &result, 1, index, args);
  return result;
}
}  // namespace

TEST_F(Exec, TextsMadeForArgumentsLiveOnlyForTheCall) {
  int32_t index = Added("test_text", F_Text);
  ASSERT_GE(index, 0);
  // The mark shows how many made texts are held. If it is the same after the call, the text made
  // from 12 has been released.
  int32_t mark = Arg_TextMark();
  RValue result = CalledWithTwelve(index);
  // Read after the call released its texts, so the result must not depend on the argument's text.
  EXPECT_STREQ(RValue_GetText(&result), "12");
  EXPECT_EQ(Arg_TextMark(), mark);
  EXPECT_EQ(g_CurrentBuiltinArgCount, 0);
  RValue_Clear(&result);
}

namespace {
int32_t g_TextIndex = -1;
int32_t g_TextsInside = -1;
// Makes a text of its argument, calls test_text with it, and reads its own text afterwards.
void F_TextAroundCall(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) {
  // This pointer must stay good across the nested call, which releases texts of its own before it
  // returns.
  const char* mine = Arg_GetString(args, 0);
  RValue inner = RValue_Undefined(), number = RValue_Real(5);
  RValue* innerArgs[1] = {&number};
  CallBuiltinByIndex(nullptr, nullptr, &inner, 1, g_TextIndex, innerArgs);
  g_TextsInside = Arg_TextMark();
  RValue::SetString(&result, (std::string(mine) + "/" + RValue_GetText(&inner)).c_str());
  RValue_Clear(&inner);
}
}  // namespace

// A call releases only the texts made since it began: the caller's stay until the caller returns.
TEST_F(Exec, NestedCallsReleaseOnlyTheirOwnTexts) {
  // Set before the outer built-in runs, because F_TextAroundCall calls through this index.
  g_TextIndex = Added("test_text", F_Text);
  int32_t around = Added("test_text_around", F_TextAroundCall);
  ASSERT_GE(g_TextIndex, 0);
  ASSERT_GE(around, 0);
  int32_t mark = Arg_TextMark();
  RValue result = CalledWithTwelve(around);
  // The 12 is read from the outer text after the inner call has ended, so it shows that this text
  // survived.
  EXPECT_STREQ(RValue_GetText(&result), "12/5");
  EXPECT_EQ(g_TextsInside, mark + 1);  // the outer call's text, the inner one's gone
  EXPECT_EQ(Arg_TextMark(), mark);
  RValue_Clear(&result);
  EXPECT_TRUE(Errors().empty());
}

TEST(FunctionRegistry, LookupGrowthAndReplacement) {
  // Starts at 5 so that the -1 after the failed lookup can only have come from the call.
  int32_t index = 5;
  EXPECT_FALSE(Function_Find(nullptr, &index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(Function_Find("", &index));
  // The count is also the index of the next function added, so the two entries named reg_dup lie
  // at before and before + 1.
  int32_t before = Function_Count();
  Function_Add("reg_dup", F_Add, 1, 0);
  Function_Add("reg_dup", F_Fail, 1, 0);
  ASSERT_TRUE(Function_Find("reg_dup", &index));
  EXPECT_EQ(index, before);
  // Replaces the routine of the first entry only, the one a lookup gives. The second one keeps
  // F_Fail.
  Function_Replace("reg_dup", F_Name);
  EXPECT_EQ(Function_GetRoutine(before), F_Name);
  EXPECT_EQ(Function_GetRoutine(before + 1), F_Fail);
  Function_Replace("reg_absent", F_Add);

  EXPECT_EQ(Function_Record(Function_Count()), nullptr);
  EXPECT_EQ(Function_Record(-1), nullptr);

  while (Function_Count() < 500) Function_Add("reg_fill", F_Add, 0, 0);
  // The loop above stops at 500 only if fewer functions were there when it began, so the tests
  // together must register fewer than that. One more doubles the capacity to 1000, and indices
  // given out earlier stay valid.
  EXPECT_EQ(Function_Capacity(), 500);
  Function_Add("reg_501", F_Add, 0, 0);
  EXPECT_EQ(Function_Capacity(), 1000);
  ASSERT_TRUE(Function_Find("reg_dup", &index));
  EXPECT_EQ(index, before);

  std::string longName(80, 'n');
  Function_Add(longName.c_str(), F_Add, 0, 0);
  // A name of 80 letters is cut to 63.
  EXPECT_EQ(std::strlen(Function_Record(Function_Count() - 1)->name), 63u);

  // A script of the same name hides the built-in.
  g_CoreServices.gameData.scriptFind = [](const char* n) { return std::strcmp(n, "reg_dup") == 0 ? 7 : -1; };
  ASSERT_TRUE(Function_Find("reg_dup", &index));
  // The script finder gave 7, and the lookup returns 100000 + 7, which keeps script indices apart
  // from those of built-ins.
  EXPECT_EQ(index, 100007);
  // Taken out again, or lookups in later tests would still ask this finder first.
  g_CoreServices.gameData.scriptFind = nullptr;
}

TEST_F(Exec, CallStackArrayListsFramesInnermostFirst) {
  RValue result = RValue_Undefined();
  F_DebugGetCallstack(result, nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(result.Kind(), VALUE_ARRAY);
  // With no frames on the stack the array still has its closing number as the only element.
  EXPECT_EQ(result.arr->rows[0].length, 1);
  EXPECT_EQ(result.arr->rows[0].items[0].Kind(), VALUE_REAL);
  RValue_Clear(&result);

  StackTraceScope outer("zbl_Object_obj_a_Step_0");
  outer.Line(12);
  StackTraceScope builtin("instance_create");
  // A line of -1 marks a frame without line numbers, so both listings show this name alone.
  builtin.Line(-1);
  StackTraceScope inner("zbl_Script_scr_b");  // line 0
  F_DebugGetCallstack(result, nullptr, nullptr, 0, nullptr);
  // Three frames and the closing 0 make four elements.
  ASSERT_EQ(result.arr->rows[0].length, 4);
  RValue* items = result.arr->rows[0].items;
  EXPECT_STREQ(RValue_GetText(&items[0]), "zbl_Script_scr_b:1");
  EXPECT_STREQ(RValue_GetText(&items[1]), "instance_create");
  EXPECT_STREQ(RValue_GetText(&items[2]), "zbl_Object_obj_a_Step_0:13");
  EXPECT_EQ(items[3].Kind(), VALUE_REAL);
  EXPECT_EQ(items[3].real, 0);
  RValue_Clear(&result);

  TErrStreamConsole console;
  StackTrace_WriteCalledFrom(&console);
  EXPECT_STREQ(console.text,
               "called from - zbl_Script_scr_b (line 0)\n"
               "called from - instance_create\n"
               "called from - zbl_Object_obj_a_Step_0 (line 12)\n");
}

TEST(ErrorConsole, GrowsAndKeepsEverything) {
  TErrStreamConsole console;
  std::string piece(1000, 'a');
  for (int i = 0; i < 200; ++i) console.Output("%s", piece.c_str());
  EXPECT_EQ(std::strlen(console.text), 200000u);
  // The capacity must be more than the 200 * 1000 letters, as the closing zero needs a place too.
  EXPECT_GT(console.capacity, 200000);
}

namespace {
StackTraceFrame* g_DeathHead = nullptr;
void DieInScript() {
  // This test has no World fixture, so the function gives the stack a head of its own. It also
  // removes the hook, so that the error goes on to the report and the exit.
  g_StackTraceHeadAddress = &g_DeathHead;
  g_CoreServices.runtimeErrorHook = nullptr;
  StackTraceScope event("zbl_Object_obj_goomba_Create_0");
  event.Line(7);
  StackTraceScope script("zbl_Script_scr_x");
  script.Line(3);
  ShowRuntimeError("Unable to find any instance for object index '%d'", 100001);
}
}  // namespace

TEST(ExecDeathTest, RuntimeErrorReportsTheCallStackAndExitsWithOne) {
  // The expected text is a regular expression, hence the escaped brackets. The script comes before
  // the event that called it, because the innermost frame is listed first.
  EXPECT_EXIT(DieInScript(), ::testing::ExitedWithCode(1),
              "ERROR!!! :: Unable to find any instance for object index '100001'\n"
              "called from - zbl_Script_scr_x \\(line 3\\)\n"
              "called from - zbl_Object_obj_goomba_Create_0 \\(line 7\\)");
}

TEST(ExecDeathTest, GameSwitchEndsOnlyTheGame) {
  // Static because a lambda without captures, the kind that converts to a plain function pointer,
  // can still reach it.
  static bool ended = false;
  g_GameSwitchFlag = true;
  g_CoreServices.gameEnd = [] { ended = true; };
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  // Swallows the report, so the test sees only whether the game was ended. The previous reporter
  // is put back at the end.
  g_CoreServices.showErrorTrace = [](const char*, int) {};
  ShowRuntimeError("x");
  EXPECT_TRUE(ended);
  g_GameSwitchFlag = false;
  g_CoreServices.gameEnd = nullptr;
  g_CoreServices.showErrorTrace = saved;
}
