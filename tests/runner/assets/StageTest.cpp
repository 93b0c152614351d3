// The per-step event stages: alarms, steps, outside-room events and time lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/assets/Room_Table.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "runner/core/Code/Instance_Mark.h"

namespace {

std::vector<std::string> g_Ran;
zbb::Game g_Game;
std::vector<CInstance*> g_Active;
std::function<void(CInstance*)> g_OnRun;

CInstance* FirstActive() { return g_Active.empty() ? nullptr : g_Active.front(); }

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Game = fixture::MiniGame();
    bytes = fixture::Build(g_Game);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    BuildObjectEventLists();
    g_Ran.clear();
    g_OnRun = nullptr;
    g_AssetServices.eventCodeRunner = [](const CEvent& e, CInstance* self, CInstance*) {
      g_Ran.push_back(g_Game.codeNames[size_t(e.codeIndex)]);
      if (g_OnRun) g_OnRun(self);
      return true;
    };
    g_CoreServices.room.firstActive = FirstActive;
    g_AssetServices.stageRoom = [] { return Room_Data(0); };  // 768 x 216
  }
  void TearDown() override {
    for (CInstance* i : g_Active) delete i;
    g_Active.clear();
    g_CoreServices.room.firstActive = nullptr;
    g_AssetServices.stageRoom = [] { return static_cast<CRoom*>(nullptr); };
    g_AssetServices.eventCodeRunner = nullptr;
    UnloadGameData();
  }
  CInstance* Make(int32_t object, float x = 0, float y = 0) {
    auto* i = new CInstance(x, y, 100000 + int32_t(g_Active.size()), object, true);
    if (!g_Active.empty()) g_Active.back()->nextActive = i;
    g_Active.push_back(i);
    return i;
  }
  std::vector<uint8_t> bytes;
};

size_t CountOf(const char* name) { return size_t(std::count(g_Ran.begin(), g_Ran.end(), std::string(name))); }

TEST_F(StageTest, AlarmsCountDownAndFireAtZero) {
  CInstance* a = Make(1);  // obj_child inherits alarm 3
  a->SetAlarm(3, 2);
  a->SetAlarm(4, 1);  // no handler: left alone
  HandleAlarms();
  EXPECT_EQ(a->GetAlarm(3), 1);
  EXPECT_TRUE(g_Ran.empty());
  HandleAlarms();
  EXPECT_EQ(a->GetAlarm(3), 0);
  ASSERT_EQ(g_Ran.size(), 1u);
  EXPECT_EQ(g_Ran[0], "zbl_Object_obj_parent_Alarm_3");
  HandleAlarms();  // 0 becomes -1 without firing
  EXPECT_EQ(a->GetAlarm(3), -1);
  HandleAlarms();
  EXPECT_EQ(a->GetAlarm(3), -1);
  EXPECT_EQ(g_Ran.size(), 1u);
  EXPECT_EQ(a->GetAlarm(4), 1);
}

TEST_F(StageTest, AlarmsCountDownOnlyForInstancesInPlay) {
  struct Case {
    const char* what;
    int32_t alarm;
    void (*setUp)(CInstance*);
    int32_t after;
  };
  const Case cases[] = {
      {"in play", 2, [](CInstance*) {}, 1},
      {"not set", -1, [](CInstance*) {}, -1},
      {"marked", 2, [](CInstance* i) { Instance_SetMarked(i); }, 2},
      {"deactivated", 2, [](CInstance* i) { i->deactivated = 1; }, 2},
      {"made later in the step", 2, [](CInstance* i) { i->createStamp = g_InstanceCreateCounter + 1; }, 2},
  };
  std::vector<CInstance*> made;
  for (const Case& c : cases) {
    CInstance* i = Make(1);  // obj_child inherits alarm 3
    i->SetAlarm(3, c.alarm);
    c.setUp(i);
    made.push_back(i);
  }
  HandleAlarms();
  for (size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k]->GetAlarm(3), cases[k].after) << cases[k].what;
  EXPECT_TRUE(g_Ran.empty());
}

// A list none of whose instances runs the alarm is passed over, until one is set again: before the stage,
// during its walk on an instance already passed, or on an instance that then joins the list.
TEST_F(StageTest, AlarmsSetAgainAreCountedAfterTheirListLayIdle) {
  CInstance* a = Make(1);  // obj_child inherits alarm 3
  CInstance* b = Make(1);
  CInstance* c = Make(3);  // obj_other handles no alarm
  HandleAlarms();          // nothing runs: obj_child's list lies idle
  b->SetAlarm(3, 1);
  g_OnRun = [&](CInstance* self) {
    if (self == b) a->SetAlarm(3, 2);  // a comes first: the walk has passed it
  };
  HandleAlarms();
  EXPECT_EQ(CountOf("zbl_Object_obj_parent_Alarm_3"), 1u);
  EXPECT_EQ(a->GetAlarm(3), 2);
  HandleAlarms();
  EXPECT_EQ(a->GetAlarm(3), 1);
  HandleAlarms();
  EXPECT_EQ(CountOf("zbl_Object_obj_parent_Alarm_3"), 2u);
  HandleAlarms();  // all stopped: idle again

  c->SetAlarm(3, 2);  // runs under an object without the event: never counted there
  HandleAlarms();
  EXPECT_EQ(c->GetAlarm(3), 2);
  c->ChangeObject(1);
  c->Relink();
  g_ObjectChangeList.Clear();
  g_DepthChangeList.Clear();
  HandleAlarms();
  EXPECT_EQ(c->GetAlarm(3), 1);
  HandleAlarms();
  EXPECT_EQ(CountOf("zbl_Object_obj_parent_Alarm_3"), 3u);
}

// An alarm that a restore puts back (a save record read, an instance copied) runs although its object's
// list lay idle before.
TEST_F(StageTest, RestoredAlarmsRunThoughTheirListLayIdle) {
  std::unique_ptr<CInstance> saved(new CInstance(0, 0, 100900, 1, false));  // obj_child, in no list
  saved->SetAlarm(3, 1);
  MemoryBuffer record;
  saved->Serialise(&record);
  const std::pair<const char*, std::function<void(CInstance*)>> restores[] = {
      {"save record", [&](CInstance* i) { record.Seek(0, 0); ASSERT_TRUE(i->DeSerialise(&record, true)); }},
      {"copy", [&](CInstance* i) { i->Assign(saved.get(), true); }},
  };
  for (const auto& [what, restore] : restores) {
    CInstance* i = Make(1);
    HandleAlarms();  // no alarm of obj_child runs: its list lies idle
    g_Ran.clear();
    restore(i);
    HandleAlarms();
    EXPECT_EQ(i->GetAlarm(3), 0) << what;
    EXPECT_EQ(CountOf("zbl_Object_obj_parent_Alarm_3"), 1u) << what;
  }
}

TEST_F(StageTest, OneAlarmStageForAllTwelveNumbers) {
  // obj_other handles alarms 0 and 1; its Alarm 0 creates another obj_other with alarm[1] = 1.
  UnloadGameData();
  g_Game.objects[3].events.push_back({2, 0, g_Game.CodeIndex("zbl_Object_obj_other_Alarm_0")});
  g_Game.objects[3].events.push_back({2, 1, g_Game.CodeIndex("zbl_Object_obj_other_Alarm_1")});
  bytes = fixture::Build(g_Game);
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  BuildObjectEventLists();
  CInstance* made = nullptr;
  g_OnRun = [&](CInstance*) {
    if (g_Ran.back() != "zbl_Object_obj_other_Alarm_0") return;
    made = Make(3);
    made->SetAlarm(1, 1);
  };
  Make(3)->SetAlarm(0, 1);
  HandleAlarms();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetAlarm(1), 1);  // created within the stage: not counted down in it
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Alarm_1"), 0u);
  HandleAlarms();
  EXPECT_EQ(made->GetAlarm(1), 0);
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Alarm_1"), 1u);
}

TEST_F(StageTest, InstancesMadeDuringAStageMissIt) {
  Make(0);
  g_OnRun = [this](CInstance*) {
    if (g_Active.size() < 2) Make(0);
  };
  PerformStepEvent(0);
  EXPECT_EQ(g_Ran.size(), 1u);  // the new instance gets no step in this stage
  g_OnRun = nullptr;
  PerformStepEvent(0);
  EXPECT_EQ(g_Ran.size(), 3u);
}

// The step walk starts loading the instances and variable maps a few nodes ahead: it still steps
// each instance once, in list order, whether or not it has variables, and skips one marked ahead of it.
TEST_F(StageTest, StepWalkVisitsEachInstanceOnceAheadLoadingOrNot) {
  std::vector<CInstance*> made;
  for (int k = 0; k < 6; ++k) made.push_back(Make(0));
  for (int k : {1, 2, 4})
    for (int32_t slot = 0; slot < 12; ++slot) *made[size_t(k)]->GetSlot(slot) = RValue_Real(k);
  std::vector<CInstance*> stepped;
  g_OnRun = [&](CInstance* self) {
    stepped.push_back(self);
    if (self == made[1]) made[3]->marked = true;
  };
  PerformStepEvent(0);
  std::vector<CInstance*> expected = {made[0], made[1], made[2], made[4], made[5]};
  std::vector<CInstance*> inListOrder;
  for (ObjectInstanceNode* n = Object_Data(0)->instances.first; n; n = n->next)
    if (std::find(expected.begin(), expected.end(), n->instance) != expected.end()) inListOrder.push_back(n->instance);
  EXPECT_EQ(stepped, inListOrder);
  EXPECT_EQ(stepped.size(), expected.size());
  made[3]->marked = false;
}

TEST_F(StageTest, OutsideRoomFiresOncePerLeaving) {
  CInstance* i = Make(3, 768, 10);  // obj_other: no sprite; x = room width is inside
  HandleOtherEvents();
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_0"), 0u);
  i->x = 800;
  for (int k = 0; k < 5; ++k) HandleOtherEvents();
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_0"), 1u);
  // Outside the room the boundary event fires every step.
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_1"), 5u);
  i->x = 10;
  HandleOtherEvents();
  i->y = -5;
  HandleOtherEvents();
  HandleOtherEvents();
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_0"), 2u);
}

TEST_F(StageTest, OutsideViewFiresEveryStep) {
  // Room 0 has views enabled; view 0 shows (0, 0)-(384, 216).
  CInstance* i = Make(3, 384, 100);  // on the view's right edge: inside
  HandleOtherEvents();
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_40"), 0u);
  i->x = 500;
  HandleOtherEvents();
  HandleOtherEvents();
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_40"), 2u);
  EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_1"), 0u);  // still inside the room
}

TEST_F(StageTest, BoundaryEventsUseTheBoundingBox) {
  // obj_other with the 32 x 32 sprite (origin 16, 0) and a boundary-view-0 handler.
  UnloadGameData();
  g_Game.objects[3].sprite = 1;
  g_Game.objects[3].events.push_back({7, 50, g_Game.CodeIndex("zbl_Object_obj_other_Other_50")});
  bytes = fixture::Build(g_Game);
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  BuildObjectEventLists();
  CInstance* i = Make(3, 200, 100);
  i->spriteIndex = 1;
  i->bboxDirty = true;
  HandleOtherEvents();  // well inside the room and view 0
  EXPECT_TRUE(g_Ran.empty());
  struct Case {
    float x, y;
    size_t boundary, view;  // intersect-boundary and boundary-view-0 events of one stage
  } cases[] = {
      {200, 200, 1, 1},  // the box crosses the bottom edge of room and view while the position is inside
      {384, 100, 0, 1},  // the box straddles the view's right edge
      {600, 100, 0, 0},  // the box lies outside the view: no boundary-view event
  };
  for (const Case& c : cases) {
    g_Ran.clear();
    i->x = c.x;
    i->y = c.y;
    i->bboxDirty = true;
    HandleOtherEvents();
    EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_1"), c.boundary) << c.x << "," << c.y;
    EXPECT_EQ(CountOf("zbl_Object_obj_other_Other_50"), c.view) << c.x << "," << c.y;
  }
}

TEST_F(StageTest, PerformEventAllWalksTheActiveList) {
  Make(0);
  CInstance* gone = Make(1);
  Make(2);
  Instance_SetMarked(gone);
  PerformEventAll(3, 0);
  EXPECT_EQ(g_Ran, (std::vector<std::string>{"zbl_Object_obj_parent_Step_0", "zbl_Object_obj_grand_Step_0"}));
  g_Ran.clear();
  g_AssetServices.dispatch = {[] { return true; }, [] { return true; }};
  PerformEventAll(0, 0);  // create would pass the rules in a persistent room, yet nothing runs
  g_AssetServices.dispatch = {[] { return false; }, [] { return false; }};
  EXPECT_TRUE(g_Ran.empty());
}

TEST_F(StageTest, TimeLineMomentsBySpeed) {
  CInstance* i = Make(3);
  i->timelineIndex = 0;  // moments 0, 1, 5
  i->timelineRunning = 1;
  i->timelineSpeed = 1;
  std::vector<size_t> counts;
  for (int step = 0; step < 6; ++step) {
    HandleTimeLines();
    counts.push_back(g_Ran.size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 2, 2, 2, 3}));
  EXPECT_EQ(g_Ran[2], "zbl_Timeline_tl_main_5");
  EXPECT_FLOAT_EQ(i->timelinePosition, 6);
}

TEST_F(StageTest, TimeLineMomentSettingThePositionWins) {
  CInstance* i = Make(3);
  i->timelineIndex = 0;
  i->timelineRunning = 1;
  i->timelineSpeed = 1;
  g_OnRun = [](CInstance* self) { self->timelinePosition = 10; };
  HandleTimeLines();
  EXPECT_FLOAT_EQ(i->timelinePosition, 10);
  EXPECT_FLOAT_EQ(i->timelinePrevPosition, 0);
}

TEST_F(StageTest, TimeLineBackwardsAndLooping) {
  CInstance* i = Make(3);
  i->timelineIndex = 1;  // moments 5, 10
  i->timelineRunning = 1;
  i->timelineSpeed = -10;
  i->timelinePosition = 12;
  HandleTimeLines();  // from 12 to 2: moment 10 runs, moment 5 (first at or after 2) does not
  ASSERT_EQ(g_Ran.size(), 1u);
  EXPECT_EQ(g_Ran[0], "zbl_Timeline_tl_back_10");
  g_Ran.clear();
  i->timelineIndex = 0;
  i->timelineSpeed = 1;
  i->timelineLoop = 1;
  i->timelinePosition = 5;
  HandleTimeLines();  // runs moment 5; 6 is beyond the last moment: back to 0
  EXPECT_EQ(g_Ran.size(), 1u);
  EXPECT_FLOAT_EQ(i->timelinePosition, 0);
}

TEST_F(StageTest, IteratorTargets) {
  CInstance* a = Make(0);
  CInstance* b = Make(1);
  CInstance* c = Make(2);
  auto collect = [&](int32_t target) {
    std::vector<CInstance*> v;
    for (CInstanceIterator it(target, a, b); it.Current(); it.Next()) v.push_back(it.Current());
    return v;
  };
  EXPECT_EQ(collect(-1), (std::vector<CInstance*>{a}));
  EXPECT_EQ(collect(-2), (std::vector<CInstance*>{b}));
  EXPECT_EQ(collect(-3), (std::vector<CInstance*>{a, b, c}));
  EXPECT_EQ(collect(0), (std::vector<CInstance*>{a, b, c}));  // with descendants
  EXPECT_EQ(collect(1), (std::vector<CInstance*>{b, c}));
  EXPECT_TRUE(collect(-4).empty());
  EXPECT_TRUE(collect(99).empty());
}

}  // namespace
