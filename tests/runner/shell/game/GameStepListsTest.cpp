// The object instance lists the step stages walk, against a walk of the room's active list, while
// handlers create, destroy, deactivate, activate and change instances in the middle of a stage.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/assets/Object_Lists.h"
#include "runner/core/Code/Instance.h"
#include "runner/room/Room_Main.h"
#include "runner/shell/Game/Game_Step.h"
#include "tests/runner/core/WalkedList.h"
#include "tests/runner/room/RoomTestSupport.h"
#include "runner/core/Code/Instance_Mark.h"

namespace {

std::function<void(CInstance*)> g_OnStep;

class StepListsTest : public roomtest::RoomFixture {
 protected:
  ObjectRecord* par = nullptr;
  ObjectRecord* kid = nullptr;  // a child of par, with par's Step
  ObjectRecord* lone = nullptr;

  void SetUp() override {
    roomtest::RoomFixture::SetUp();
    par = AddObject();
    kid = AddObject();
    lone = AddObject();
    kid->parentIndex = par->index;
    Object_LinkParents();
    AddEvent(par, 3, 0);
    AddEvent(lone, 3, 0);
    BuildObjectEventLists();
    g_OnStep = nullptr;
    roomtest::OnEvent() = [](const CEvent&, CInstance* self, CInstance*) {
      if (g_OnStep) g_OnStep(self);
    };
  }
  void TearDown() override {
    g_OnStep = nullptr;
    roomtest::RoomFixture::TearDown();
  }

  CInstance* Add(const ObjectRecord* o) { return CRoom_AddInstance(room, 0, 0, o->index); }

  // One step stage and what the runner does after it.
  void Stage() {
    PerformStepEvent(0);
    FlushInstanceChanges();
    CRoom_RemoveMarkedInstances(room);
  }

  // At one depth every filing goes to the end of both the room's list and the object's, so each
  // object's lists are the room's active list cut down to its instances (and its descendants').
  void ExpectListsMatchTheRoom(const char* when) {
    for (const ObjectRecord* o : {par, kid, lone}) {
      std::vector<CInstance*> own, family;
      for (CInstance* i = room->activeHead; i; i = i->nextActive) {
        if (i->object == o) own.push_back(i);
        if (Object_IsOrDescends(i->object, o->index)) family.push_back(i);
      }
      EXPECT_EQ(WalkedList(o->instances), own) << when << ", object " << o->index;
      EXPECT_EQ(WalkedList(o->recursive), family) << when << ", object " << o->index;
    }
  }

  // The Step events a stage gives when it walks the room's active list per handling object.
  std::vector<std::string> StepsByTheRoomWalk() const {
    std::vector<std::string> out;
    for (int32_t index : Object_EventList(3, 0))
      for (CInstance* i = room->activeHead; i; i = i->nextActive)
        if (i->objectIndex == index) out.push_back(std::to_string(i->id) + ":3:0:" + std::to_string(i->id));
    return out;
  }
};

}  // namespace

TEST_F(StepListsTest, ListsFollowEveryChangeMadeInTheMiddleOfAStage) {
  CInstance* k1 = Add(kid);
  CInstance* p1 = Add(par);
  CInstance* l1 = Add(lone);
  CInstance* k2 = Add(kid);
  CInstance* p2 = Add(par);
  CInstance* l2 = Add(lone);
  CInstance* k3 = nullptr;
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"created, destroyed, changed, deactivated",
       [&] {
         k3 = Add(kid);
         Instance_SetMarked(k2);
         l1->ChangeObject(par->index);
         p2->SetDeactivated(true);
         g_PendingActivationList.Add(p2);
       }},
      {"activated, changed twice, self changed, changed then destroyed",
       [&] {
         p2->SetDeactivated(false);
         g_PendingActivationList.Add(p2);
         k3->ChangeObject(lone->index);
         k3->ChangeObject(kid->index);
         p1->ChangeObject(lone->index);
         l1->ChangeObject(kid->index);
         Instance_SetMarked(l1);
       }},
      {"deactivated and activated again, created and deactivated",
       [&] {
         k1->SetDeactivated(true);
         g_PendingActivationList.Add(k1);
         k1->SetDeactivated(false);
         g_PendingActivationList.Add(k1);
         CInstance* fresh = Add(lone);
         fresh->SetDeactivated(true);
         g_PendingActivationList.Add(fresh);
         l2->ChangeObject(kid->index);
       }},
  };
  ExpectListsMatchTheRoom("at the start");
  for (const Change& c : changes) {
    bool done = false;
    g_OnStep = [&](CInstance*) {
      if (!done) c.make();
      done = true;
    };
    Stage();
    ASSERT_TRUE(done) << c.what;
    ExpectListsMatchTheRoom(c.what);
    g_OnStep = nullptr;
    roomtest::Performed().clear();
    std::vector<std::string> expected = StepsByTheRoomWalk();
    Stage();
    EXPECT_EQ(roomtest::Performed(), expected) << "the stage after: " << c.what;
  }
  CRoom_DeleteAllInstances(room);
  ExpectListsMatchTheRoom("after the room's instances are deleted");
  EXPECT_EQ(par->recursive.first, nullptr);
}
