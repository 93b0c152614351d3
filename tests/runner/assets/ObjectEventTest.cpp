// Object event tables, inheritance along the parent chain, per-event lists and dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Instance.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

// Which code ran, as (code name, owner object of the running event).
std::vector<std::pair<std::string, int32_t>> g_Ran;
std::vector<std::string> g_Errors;
zbb::Game g_Game;
int g_Recurse = 0;

bool RecordCode(const CEvent& e, CInstance* self, CInstance* other) {
  g_Ran.push_back({g_Game.codeNames[size_t(e.codeIndex)], g_CurrentEvent.object});
  if (g_Recurse > 0) {
    --g_Recurse;
    PerformEvent(self, other, self->objectIndex, g_CurrentEvent.type, g_CurrentEvent.subtype);
  }
  return true;
}

class ObjectEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Game = fixture::MiniGame();
    bytes = fixture::Build(g_Game);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    g_AssetServices.eventCodeRunner = RecordCode;
    g_CoreServices.runtimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
    g_Ran.clear();
    g_Errors.clear();
    BuildObjectEventLists();
  }
  void TearDown() override {
    for (CInstance* i : made) delete i;
    g_AssetServices.eventCodeRunner = nullptr;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
    g_AssetServices.dispatch = {[] { return false; }, [] { return false; }};
    UnloadGameData();
  }
  CInstance* Make(int32_t object) {
    made.push_back(new CInstance(0, 0, 100000 + int32_t(made.size()), object, true));
    return made.back();
  }
  std::vector<uint8_t> bytes;
  std::vector<CInstance*> made;
};

TEST_F(ObjectEventTest, RecordsAndFlags) {
  ASSERT_EQ(Object_Number(), 5);
  ObjectRecord* child = Object_Data(1);
  EXPECT_EQ(Object_Find("obj_grand"), 2);
  EXPECT_EQ(Object_Find("OBJ_GRAND"), -1);
  EXPECT_EQ(child->parentIndex, 0);
  EXPECT_EQ(child->parent, Object_Data(0));
  EXPECT_EQ(Object_Data(0)->parentIndex, -1);  // -100 in the file
  EXPECT_EQ(child->flags & (OBJECT_SOLID | OBJECT_VISIBLE | 16), OBJECT_SOLID | OBJECT_VISIBLE | 16);
  EXPECT_TRUE(Object_Data(2)->flags & OBJECT_PERSISTENT);
  EXPECT_EQ(Object_Data(0)->depth, 10);
  EXPECT_STREQ(Object_Name(3), "obj_other");
  EXPECT_TRUE(Object_Data(2)->HasAncestor(0));
  EXPECT_FALSE(Object_Data(0)->HasAncestor(2));
  EXPECT_EQ(Object_Add(), 5);
  EXPECT_STREQ(Object_Name(5), "__newobject5");
}

TEST_F(ObjectEventTest, InheritedAndOverriddenHandlers) {
  ObjectRecord* grand = Object_Data(2);
  EXPECT_EQ(grand->GetEvent(0, 0), nullptr);
  int32_t owner = -1;
  EXPECT_NE(FindEventWithParents(2, 0, 0, &owner), nullptr);  // create from the grandparent
  EXPECT_EQ(FindEventWithParents(2, 0, 0, &owner), Object_Data(0)->GetEvent(0, 0));
  EXPECT_EQ(owner, 0);
  EXPECT_EQ(FindEventWithParents(2, 3, 0, &owner), grand->GetEvent(3, 0));
  EXPECT_EQ(owner, 2);
  EXPECT_EQ(FindEventWithParents(3, 3, 0, &owner), nullptr);
}

// Lookups are remembered; a change of parents forgets them, so the next lookup walks the new chain.
TEST_F(ObjectEventTest, LookupsFollowAChangeOfParents) {
  ObjectRecord* grand = Object_Data(2);
  const int32_t parent = grand->parentIndex;
  int32_t owner = -1;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first one kept
    EXPECT_EQ(FindEventWithParents(2, 0, 0, &owner), Object_Data(0)->GetEvent(0, 0));
    EXPECT_EQ(owner, 0);
  }
  grand->parentIndex = -1;
  Object_LinkParents();
  owner = -1;
  EXPECT_EQ(FindEventWithParents(2, 0, 0, &owner), nullptr);
  EXPECT_EQ(owner, 2);
  EXPECT_EQ(FindEventWithParents(2, 3, 0, &owner), grand->GetEvent(3, 0));  // its own handler stays
  grand->parentIndex = parent;
  Object_LinkParents();
  EXPECT_EQ(FindEventWithParents(2, 0, 0, &owner), Object_Data(0)->GetEvent(0, 0));
  EXPECT_EQ(owner, 0);
}

TEST_F(ObjectEventTest, CollisionThroughTheOtherObjectsAncestor) {
  // obj_parent handles collision with obj_other (3), so also with obj_otherchild (4), and so do its children.
  int32_t owner = -1;
  CEvent* e = FindEventWithParents(2, 4, 4, &owner);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, Object_Data(0)->GetEvent(4, 3));
  EXPECT_EQ(owner, 0);
  EXPECT_EQ(FindEventWithParents(3, 4, 0, &owner), nullptr);
  CInstance* a = Make(2);
  CInstance* b = Make(4);
  PerformEvent(a, b, 2, 4, 4);
  ASSERT_EQ(g_Ran.size(), 1u);
  EXPECT_EQ(g_Ran[0].first, "zbl_Object_obj_parent_Collision_3");
  EXPECT_EQ(g_Ran[0].second, 0);
}

TEST_F(ObjectEventTest, PerEventListsNameDescendants) {
  auto has = [](int t, int s, int o) {
    const auto& l = Object_EventList(t, s);
    return std::find(l.begin(), l.end(), o) != l.end();
  };
  EXPECT_EQ(Object_EventList(2, 3), (std::vector<int32_t>{0, 1, 2}));  // alarm 3 inherited
  EXPECT_EQ(Object_EventList(0, 0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(has(3, 0, 3));
  EXPECT_TRUE(Object_EventList(4, 3).empty());  // collision lists stay empty
  // Every object that can collide is flagged; the pair list has one record per unordered pair.
  EXPECT_TRUE(Object_Data(0)->flags & 8);
  EXPECT_TRUE(Object_Data(3)->flags & 8);
  EXPECT_TRUE(Object_Data(4)->flags & 8);
  bool pair03 = false;
  for (const auto& p : Object_CollisionPairs()) pair03 |= (p.a == 0 && p.b == 3);
  EXPECT_TRUE(pair03);
  EXPECT_EQ(Object_CollisionPairs().size(), 6u);  // {0,1,2} x {3,4}
}

TEST_F(ObjectEventTest, FastCollisionOptionFlagsObjectsWithoutPairs) {
  UnloadGameData();
  g_Game.options.flags |= uint64_t(1) << 26;
  std::vector<uint8_t> fast = fixture::Build(g_Game);
  ASSERT_TRUE(fixture::Load(fast)) << GameData_LastError();
  EXPECT_TRUE(g_Options.fastCollision);
  EXPECT_FALSE(g_Options.collisionVariant);  // bit 27 stays clear
  // The option keeps its value through the next chunk walk, even of data without the bit.
  UnloadGameData();
  GameData_SetSource(bytes.data(), bytes.size(), "test.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_TRUE(g_Options.fastCollision);
  BuildObjectEventLists();
  EXPECT_TRUE(Object_CollisionPairs().empty());
  for (int32_t o : {0, 1, 2, 3, 4}) EXPECT_TRUE(Object_Data(o)->flags & 8) << o;
  fixture::FreshRun();
}

TEST_F(ObjectEventTest, EventInheritedClimbsOneAncestorAtATime) {
  CInstance* g = Make(2);
  g_AssetServices.eventCodeRunner = [](const CEvent& e, CInstance* self, CInstance* other) {
    g_Ran.push_back({g_Game.codeNames[size_t(e.codeIndex)], g_CurrentEvent.object});
    Event_Inherited(self, other);
    return true;
  };
  PerformEvent(g, g, 2, 3, 0);
  ASSERT_EQ(g_Ran.size(), 3u);
  EXPECT_EQ(g_Ran[0].first, "zbl_Object_obj_grand_Step_0");
  EXPECT_EQ(g_Ran[1].first, "zbl_Object_obj_child_Step_0");
  EXPECT_EQ(g_Ran[2].first, "zbl_Object_obj_parent_Step_0");
  EXPECT_EQ(g_Ran[2].second, 0);
  EXPECT_EQ(g_CurrentEvent.object, -1);  // restored after the outermost event
  EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(ObjectEventTest, NestingDepthLimit) {
  CInstance* i = Make(0);
  g_Recurse = 40;
  PerformEvent(i, i, 0, 3, 0);
  EXPECT_EQ(g_Ran.size(), 32u);
  ASSERT_EQ(g_Errors.size(), 1u);
  EXPECT_EQ(g_Errors[0],
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
  EXPECT_EQ(g_EventDepth, 0);
  g_Recurse = 0;
}

TEST_F(ObjectEventTest, DispatchRulesWhileARoomChangeIsPending) {
  // obj_parent also handles clean up (type 12).
  UnloadGameData();
  g_Game.objects[0].events.push_back({12, 0, g_Game.CodeIndex("zbl_Object_obj_parent_CleanUp_0")});
  bytes = fixture::Build(g_Game);
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  CInstance* plain = Make(0);
  CInstance* keeper = Make(2);  // persistent object
  g_AssetServices.dispatch = {[] { return true; }, [] { return false; }};
  PerformEventFiltered(plain, plain, 0, 0, 0);
  EXPECT_TRUE(g_Ran.empty());  // neither persistent: not even create
  PerformEventFiltered(keeper, keeper, 2, 3, 0);
  EXPECT_TRUE(g_Ran.empty());  // step never passes
  PerformEventFiltered(keeper, keeper, 2, 0, 0);
  EXPECT_EQ(g_Ran.size(), 1u);
  g_Ran.clear();
  g_ErrorFlag = true;
  PerformEventFiltered(keeper, keeper, 2, 12, 0);  // clean up is skipped while an error is reported
  g_ErrorFlag = false;
  EXPECT_TRUE(g_Ran.empty());
  // Without an error clean up runs despite the pending change, also for an instance that is not persistent.
  PerformEventFiltered(plain, plain, 0, 12, 0);
  PerformEventFiltered(keeper, keeper, 2, 2, 3);  // alarms pass for a persistent instance
  ASSERT_EQ(g_Ran.size(), 2u);
  EXPECT_EQ(g_Ran[0].first, "zbl_Object_obj_parent_CleanUp_0");
  EXPECT_EQ(g_Ran[1].first, "zbl_Object_obj_parent_Alarm_3");
  EXPECT_EQ(g_Ran[1].second, 0);  // the ancestor that owns the handler
}

TEST_F(ObjectEventTest, DispatchRulesHoldForLookupsAlreadyMade) {
  // Each case is dispatched with the lookup table forgotten, then with the handler (or its absence) already
  // looked up: the rules decide both times.
  CInstance* plain = Make(0);
  CInstance* keeper = Make(2);  // persistent object
  struct Case {
    CInstance* self;
    int32_t type, subtype;
    bool pending;
    const char* ran;  // null: nothing runs
  };
  const Case cases[] = {
      {plain, 3, 0, false, "zbl_Object_obj_parent_Step_0"},
      {plain, 3, 0, true, nullptr},
      {keeper, 0, 0, true, "zbl_Object_obj_parent_Create_0"},
      {keeper, 3, 0, true, nullptr},
      {keeper, 2, 3, true, "zbl_Object_obj_parent_Alarm_3"},
      {keeper, 2, 4, false, nullptr},  // no handler
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "object " << c.self->objectIndex << ", event " << c.type << "/" << c.subtype
                                    << (c.pending ? ", room change pending" : ""));
    g_AssetServices.dispatch.roomChangePending = c.pending ? +[] { return true; } : +[] { return false; };
    for (bool known : {false, true}) {
      Event_ForgetResolved();
      int32_t owner;
      if (known) FindEventWithParents(c.self->objectIndex, c.type, c.subtype, &owner);
      g_Ran.clear();
      PerformEventFiltered(c.self, c.self, c.self->objectIndex, c.type, c.subtype);
      if (c.ran) {
        ASSERT_EQ(g_Ran.size(), 1u) << "known " << known;
        EXPECT_EQ(g_Ran[0].first, c.ran) << "known " << known;
      } else {
        EXPECT_TRUE(g_Ran.empty()) << "known " << known;
      }
    }
  }
}

TEST_F(ObjectEventTest, InvalidEventArguments) {
  EXPECT_EQ(Object_Data(0)->GetEvent(15, 0), nullptr);
  EXPECT_EQ(Object_Data(0)->GetEvent(3, -1), nullptr);
  ASSERT_EQ(g_Errors.size(), 2u);
  EXPECT_EQ(g_Errors[0], "Invalid event argument");
}

struct NameCase {
  int type, sub;
  const char* text;
};
class EventNameTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(EventNameTest, Text) { EXPECT_STREQ(Event_GetName(GetParam().type, GetParam().sub), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(
    Names, EventNameTest,
    ::testing::Values(NameCase{0, 0, "Create Event"}, NameCase{2, 3, "Alarm Event for alarm 3"},
                      NameCase{3, 1, " Step Event1"}, NameCase{4, 9999, " Step Event<undefined>"},
                      NameCase{5, 37, "Keyboard Event for <Left> Key"}, NameCase{5, 65, "Keyboard Event for A-key Key"},
                      NameCase{9, 100, "Key Press Event for Keypad-4 Key"}, NameCase{10, 123, "Key Release Event for F12 Key"},
                      NameCase{6, 24, "Mouse Event for Joystick 1 Button 4"}, NameCase{6, 55, "Mouse Event for Glob Middle Pressed"},
                      NameCase{7, 12, "Other Event: User Defined 2"}, NameCase{7, 47, "Other Event: Outside View 7"},
                      NameCase{7, 62, "Async Event: HTTP"}, NameCase{7, 66, "Async Event: <unknown>"},
                      NameCase{14, 0, "PreCreate Event"}, NameCase{12, 0, "<Unknown Event>"}));

}  // namespace
