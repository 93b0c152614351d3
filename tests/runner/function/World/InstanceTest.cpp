// Creating, changing, copying, destroying, counting and finding instances through the built-ins.
#include "WorldFixture.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

using namespace roomtest;
using namespace worldtest;

namespace {

class InstanceTest : public WorldFixture {
 protected:
  ObjectRecord* obj = nullptr;
  ObjectRecord* other = nullptr;
  void SetUp() override {
    WorldFixture::SetUp();
    obj = AddObject();
    other = AddObject();
    // Both objects handle Create (0), Destroy (1), Clean Up (12) and Pre-Create (14), so the log
    // shows when one of these runs or is left out.
    for (ObjectRecord* o : {obj, other})
      for (int type : {0, 1, 12, 14}) AddEvent(o, type, 0);
  }
  // Builds a log entry as "self:type:0:other". The subtype is fixed because SetUp adds handlers
  // for subtype 0 only.
  std::string Ev(int32_t self, int type, int32_t oth) {
    return std::to_string(self) + ":" + std::to_string(type) + ":0:" + std::to_string(oth);
  }
};

TEST_F(InstanceTest, CreateRunsPreCreateThenCreateAtOnceWithItselfAsOther) {
  double id = Num("instance_create", {R(10), R(20), R(obj->index)});
  // Instance ids start at 100000, which keeps them apart from object indices where a built-in
  // accepts either.
  ASSERT_GE(id, 100000);
  int32_t n = int32_t(id);
  EXPECT_EQ(Performed(), (std::vector<std::string>{Ev(n, 14, n), Ev(n, 0, n)}));
  CInstance* inst = CInstance_FindByIdFast(n);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->created, 1);
  EXPECT_EQ(inst->x, 10);
  EXPECT_EQ(inst->y, 20);
}

TEST_F(InstanceTest, CreateDepthSetsTheDepth) {
  double id = Num("instance_create_depth", {R(1), R(2), R(-7.6), R(obj->index)});
  // The fraction is cut off towards zero: -7.6 becomes -7, where rounding down would give -8.
  EXPECT_EQ(CInstance_FindByIdFast(int32_t(id))->depth, -7);
}

TEST_F(InstanceTest, CreatingAMissingObjectReportsAndAnswersNothing) {
  // The layer version answers -4, the number for no instance, while the other two answer -1.
  // Callers testing for failure have to know which one they used.
  struct Case {
    const char* name;
    std::vector<RValue> args;
    double want;
  } cases[] = {
      {"instance_create", {R(0), R(0), R(99)}, -1},
      {"instance_create_depth", {R(0), R(0), R(0), R(99)}, -1},
      {"instance_create_layer", {R(0), R(0), R(3), R(99)}, -4},
  };
  for (auto& c : cases) {
    Traces().clear();
    EXPECT_EQ(Num(c.name, c.args), c.want) << c.name;
    EXPECT_EQ(Traces(), std::vector<std::string>{"Creating instance for non-existing object: 99"}) << c.name;
  }
  // No half-made instance may stay in the room after a refusal.
  EXPECT_EQ(room->activeCount, 0);
}

TEST_F(InstanceTest, CreateOnAMissingLayerAnswersNoone) {
  // A layer given by id and one given by name fail in different ways: the id writes a line to the
  // debug console, the name raises an error that quotes it. Both answer -4.
  consoletest::ConsoleCapture console;
  tagIConsole* savedConsole = g_DebugConsole;
  g_DebugConsole = &console;
  EXPECT_EQ(Num("instance_create_layer", {R(0), R(0), R(12345), R(obj->index)}), -4);
  // Put back before the checks below, because the capture is a local object and the global pointer
  // must not outlive it.
  g_DebugConsole = savedConsole;
  EXPECT_EQ(console.lines, std::vector<std::string>{"Specified layer does not exist"});
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(Traces().empty());
  EXPECT_EQ(room->activeCount, 0);
  RValue name = RValue_Undefined();
  RValue::SetString(&name, "Missing");
  EXPECT_EQ(Num("instance_create_layer", {R(0), R(0), name, R(obj->index)}), -4);
  // The test owns this string value and releases it once the call is over.
  RValue_Clear(&name);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "instance_create_layer :: specified layer \"Missing\" does not exist");
}

TEST_F(InstanceTest, DestroyingTwiceRunsTheEventsOnce) {
  CInstance* a = Place(obj->index, 0, 0);
  // The counter is global and may not start at zero, so the test compares with its earlier value.
  int32_t before = g_DestroyedInstanceCount;
  Call("instance_destroy", {R(a->id)});
  Call("instance_destroy", {R(a->id)});
  // The third request goes through self and not an id, and has to notice the mark just the same.
  Call("instance_destroy", {}, a);
  EXPECT_EQ(Performed(), (std::vector<std::string>{Ev(a->id, 1, a->id), Ev(a->id, 12, a->id)}));
  EXPECT_EQ(g_DestroyedInstanceCount, before + 1);
  EXPECT_TRUE(a->marked);
}

TEST_F(InstanceTest, DestroyWithoutEventsRunsOnlyCleanUp) {
  CInstance* a = Place(obj->index, 0, 0);
  // The second argument turns the Destroy event off, but Clean Up still runs.
  Call("instance_destroy", {R(a->id), R(0)});
  // Asks for events this time, yet the instance is already marked, so no late Destroy event
  // follows.
  Call("instance_destroy", {R(a->id)});
  EXPECT_EQ(Performed(), (std::vector<std::string>{Ev(a->id, 12, a->id)}));
  EXPECT_TRUE(a->marked);
  EXPECT_FALSE(a->destroyed);
}

TEST_F(InstanceTest, DestroyWithNoArgumentsDestroysSelf) {
  CInstance* a = Place(obj->index, 0, 0);
  CInstance* b = Place(obj->index, 0, 0);
  Call("instance_destroy", {}, a);
  EXPECT_TRUE(a->marked);
  // Another instance of the same object must stay: without arguments the target is self alone.
  EXPECT_FALSE(b->marked);
}

// The instance destroys itself from its own Destroy event and from its Create event.
TEST_F(InstanceTest, DestroyingTheInstanceWhoseEventRunsIsSafe) {
  // Create asks for the destruction, which runs Destroy, whose handler asks again. The second
  // request has to be dropped, or Destroy would call itself without end. The log then reads 14, 0,
  // 1, 12, each once.
  OnEvent() = [](const CEvent&, CInstance* self, CInstance*) {
    if (g_CurrentEvent.type == 0 || g_CurrentEvent.type == 1) Instance_DestroyTarget(self, self, -1, true);
  };
  double id = Num("instance_create", {R(0), R(0), R(obj->index)});
  int32_t n = int32_t(id);
  EXPECT_EQ(Performed(),
            (std::vector<std::string>{Ev(n, 14, n), Ev(n, 0, n), Ev(n, 1, n), Ev(n, 12, n)}));
  EXPECT_EQ(Num("instance_exists", {R(id)}), 0);
  EXPECT_EQ(Num("instance_number", {R(obj->index)}), 0);
}

TEST_F(InstanceTest, DestroyAllFromInsideAnEventOfOneOfThem) {
  CInstance* a = Place(obj->index, 0, 0);
  Place(obj->index, 0, 0);
  Place(other->index, 0, 0);
  // Target -3 means all instances. Each Destroy handler starts another pass over all of them while
  // the outer passes are still running, so instances already being destroyed have to be skipped.
  OnEvent() = [](const CEvent&, CInstance* self, CInstance*) {
    if (g_CurrentEvent.type == 1) Instance_DestroyTarget(self, self, -3, true);
  };
  Call("instance_destroy", {}, a);
  // Each of the three ran Destroy and Clean Up once.
  EXPECT_EQ(Performed().size(), 6u);
  EXPECT_EQ(Num("instance_number", {R(-3)}), 0);
}

TEST_F(InstanceTest, ChangeIntoTheSameObjectRunsNoEvents) {
  CInstance* a = Place(obj->index, 0, 0);
  Call("instance_change", {R(obj->index), R(1)}, a);
  EXPECT_TRUE(Performed().empty());
}

TEST_F(InstanceTest, ChangeRunsOldDestroyThenNewCreateAndCountsThroughTheChangeList) {
  CInstance* a = Place(obj->index, 0, 0);
  Call("instance_change", {R(other->index), R(1)}, a);
  // The events of the old object come first, then those of the new one. The same id appears
  // throughout, since the instance is changed in place and not replaced.
  EXPECT_EQ(Performed(), (std::vector<std::string>{Ev(a->id, 1, a->id), Ev(a->id, 12, a->id), Ev(a->id, 14, a->id),
                                                   Ev(a->id, 0, a->id)}));
  EXPECT_EQ(a->objectIndex, other->index);
  EXPECT_EQ(Num("instance_number", {R(other->index)}), 1);
  EXPECT_EQ(Num("instance_number", {R(obj->index)}), 1);  // until the stage is settled
  Call("instance_change", {R(77), R(1)}, a);
  EXPECT_EQ(Traces(), std::vector<std::string>{"Asking to change into non-existing object: 77"});
}

TEST_F(InstanceTest, CountingAndFindingSkipDestroyedAndDeactivated) {
  CInstance* a = Place(obj->index, 0, 0);
  CInstance* b = Place(obj->index, 0, 0);
  CInstance* c = Place(obj->index, 0, 0);
  Place(other->index, 0, 0);
  Call("instance_destroy", {R(a->id)});
  b->deactivated = 1;
  // With a destroyed and b deactivated, obj has only c left, so its count is 1 and -3 counts 2
  // with the one of the other object. Target -1 is self, here c. Finding numbers only those left:
  // 0 gives c, and 1 or -1 gives -4.
  struct Case {
    const char* name;
    std::vector<RValue> args;
    double want;
  } cases[] = {
      {"instance_number", {R(obj->index)}, 1},
      {"instance_number", {R(-3)}, 2},
      {"instance_number", {R(a->id)}, 0},
      {"instance_number", {R(c->id)}, 1},
      {"instance_number", {R(55)}, 0},
      {"instance_number", {R(-1)}, 1},
      {"instance_find", {R(obj->index), R(0)}, double(c->id)},
      {"instance_find", {R(obj->index), R(1)}, -4},
      {"instance_find", {R(obj->index), R(-1)}, -4},
      {"instance_exists", {R(a->id)}, 0},
      {"instance_exists", {R(b->id)}, 0},
      {"instance_exists", {R(c->id)}, 1},
      {"instance_exists", {R(obj->index)}, 1},
      {"instance_exists", {R(-4)}, 0},
  };
  // The call is made with c as self, which the -1 case needs.
  for (auto& k : cases) EXPECT_EQ(Call(k.name, k.args, c).real, k.want) << k.name << " " << k.args[0].real;
  b->deactivated = 0;
}

TEST_F(InstanceTest, InstanceIdGetWalksTheActiveList) {
  CInstance* a = Place(obj->index, 0, 0);
  CInstance* b = Place(obj->index, 0, 0);
  // The position counts over all active instances in the order they were placed. Positions outside
  // the list answer -4.
  EXPECT_EQ(Num("instance_id_get", {R(0)}), a->id);
  EXPECT_EQ(Num("instance_id_get", {R(1)}), b->id);
  EXPECT_EQ(Num("instance_id_get", {R(2)}), -4);
  EXPECT_EQ(Num("instance_id_get", {R(-1)}), -4);
}

TEST_F(InstanceTest, CopyWithoutEventsKeepsStateUnderANewId) {
  CInstance* a = Place(obj->index, 30, 40);
  a->hspeed = 3;
  a->speed = 3;
  double id = Num("instance_copy", {R(0)}, a);
  CInstance* c = CInstance_FindByIdFast(int32_t(id));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c->id, a->id);
  EXPECT_EQ(c->x, 30);
  EXPECT_EQ(c->y, 40);
  EXPECT_EQ(c->hspeed, 3);
  EXPECT_TRUE(Performed().empty());
  // The copy takes over the state but not the id, so looking up the original's id must still lead
  // to the original.
  EXPECT_EQ(CInstance_FindByIdFast(a->id), a);
  // With argument 1 the copy runs events: two are logged, and none came from the first copy.
  double id2 = Num("instance_copy", {R(1)}, a);
  EXPECT_EQ(Performed().size(), 2u);
  EXPECT_EQ(CInstance_FindByIdFast(int32_t(id2))->created, 1);
}

TEST_F(InstanceTest, SpriteAndPositionBuiltins) {
  CInstance* a = Place(obj->index, 0, 0);
  CInstance* b = Place(obj->index, 100, 0);
  Call("instance_sprite", {R(1)}, a);
  EXPECT_EQ(a->spriteIndex, 1);
  // There is no sprite 9, so the request is reported with a trace.
  Call("instance_sprite", {R(9)}, a);
  EXPECT_EQ(Traces(), std::vector<std::string>{"Setting instance to non-existing sprite: 9"});
  // The point lies 4 pixels into b, which stands at 100,0, and far from a at 0,0, so only b
  // changes. The last argument, 0, asks for no events.
  Call("position_change", {R(104), R(4), R(other->index), R(0)});
  EXPECT_EQ(b->objectIndex, other->index);
  EXPECT_EQ(a->objectIndex, obj->index);
  Call("position_destroy", {R(2), R(2)});  // inside a's precise left half
  EXPECT_TRUE(a->marked);
  EXPECT_FALSE(b->marked);
}

}  // namespace
