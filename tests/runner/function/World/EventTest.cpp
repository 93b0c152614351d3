// Event built-ins: user events, inherited handlers up the parent chain, other objects' handlers, nesting limit.
#include "WorldFixture.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// What a handler does: which built-in it calls, keyed by the object owning the handler.
std::vector<std::pair<int32_t, const char*>>& Actions() {
  // A function-local static is shared by the whole test program, so SetUp clears it before each
  // test. The names are kept as bare pointers, which suits the string literals the tests put in.
  static std::vector<std::pair<int32_t, const char*>> a;
  return a;
}
std::vector<std::string>& Owners() {
  // Handlers that ran, in order, as "object:type:subtype", where the object is the handler's owner
  // and not the object of the instance.
  static std::vector<std::string> o;
  return o;
}
bool g_Pending = false;
bool Pending() { return g_Pending; }

class EventTest : public WorldFixture {
 protected:
  ObjectRecord* grand = nullptr;
  ObjectRecord* parent = nullptr;  // child of grand
  ObjectRecord* child = nullptr;   // child of parent
  void SetUp() override {
    WorldFixture::SetUp();
    Actions().clear();
    Owners().clear();
    g_Pending = false;
    grand = AddObject();
    parent = AddObject();
    child = AddObject();
    Link(parent, grand);
    Link(child, parent);
    // Logs the handler first and runs its actions afterwards, so an outer handler stands before
    // the ones it calls. Actions are matched on the owner of the running handler: a child instance
    // running its parent's handler triggers the parent's actions.
    OnEvent() = [](const CEvent&, CInstance* self, CInstance*) {
      Owners().push_back(std::to_string(g_CurrentEvent.object) + ":" + std::to_string(g_CurrentEvent.type) + ":" +
                         std::to_string(g_CurrentEvent.subtype));
      for (auto& [owner, name] : Actions()) {
        if (owner != g_CurrentEvent.object) continue;
        int32_t index = -1;
        Function_Find(name, &index);
        RValue r = RValue_Undefined();
        Function_GetRoutine(index)(r, self, self, 0, nullptr);
      }
    };
  }
  static void Link(ObjectRecord* o, ObjectRecord* p) {
    // The index and the pointer describe the same parent and must be set together.
    o->parentIndex = p->index;
    o->parent = p;
  }
  std::string Owner(ObjectRecord* o, int type, int sub) {
    return std::to_string(o->index) + ":" + std::to_string(type) + ":" + std::to_string(sub);
  }
};

TEST_F(EventTest, UserEventFoundInTheParent) {
  AddEvent(parent, 7, 10);
  CInstance* c = Place(child->index, 0, 0);
  // User event n is type 7, subtype 10 + n, so 0 looks for 7:10. The child has no such handler,
  // and the log names the parent that supplied it.
  Call("event_user", {R(0)}, c);
  EXPECT_EQ(Owners(), std::vector<std::string>{Owner(parent, 7, 10)});
  Owners().clear();
  AddEvent(child, 7, 7);
  Call("event_user", {R(-3)}, c);  // not range-checked: subtype 7
  EXPECT_EQ(Owners(), std::vector<std::string>{Owner(child, 7, 7)});
}

TEST_F(EventTest, InheritedWalksPastAncestorsWithoutAHandler) {
  AddEvent(child, 0, 0);
  AddEvent(grand, 0, 0);
  Actions().push_back({child->index, "event_inherited"});
  CInstance* c = Place(child->index, 0, 0);
  Call("event_perform", {R(0), R(0)}, c);
  EXPECT_EQ(Owners(), (std::vector<std::string>{Owner(child, 0, 0), Owner(grand, 0, 0)}));
}

TEST_F(EventTest, InheritedFromAParentHandlerGoesToTheGrandparent) {
  AddEvent(parent, 7, 11);
  AddEvent(grand, 7, 11);
  // The instance is a child but the running handler is the parent's. The search must go on above
  // the handler's owner; starting above the instance's object would find the parent's handler
  // again.
  Actions().push_back({parent->index, "event_inherited"});
  CInstance* c = Place(child->index, 0, 0);
  Call("event_user", {R(1)}, c);
  EXPECT_EQ(Owners(), (std::vector<std::string>{Owner(parent, 7, 11), Owner(grand, 7, 11)}));
}

TEST_F(EventTest, InheritedKeepsTheCollisionSubtypeAndDoesNothingWithoutAParent) {
  AddEvent(child, 4, 9);
  AddEvent(parent, 4, 9);
  Actions().push_back({child->index, "event_inherited"});
  // Has no effect on the 4:9 event, for which grand has no handler. It matters in the second half,
  // where grand's own handler calls event_inherited with no parent to go to.
  Actions().push_back({grand->index, "event_inherited"});
  CInstance* c = Place(child->index, 0, 0);
  Call("event_perform", {R(4), R(9)}, c);
  EXPECT_EQ(Owners(), (std::vector<std::string>{Owner(child, 4, 9), Owner(parent, 4, 9)}));
  Owners().clear();
  AddEvent(grand, 3, 0);
  Call("event_perform", {R(3), R(0)}, Place(grand->index, 0, 0));
  EXPECT_EQ(Owners(), std::vector<std::string>{Owner(grand, 3, 0)});
}

TEST_F(EventTest, PerformObjectUsesTheGivenObject) {
  AddEvent(grand, 3, 0);
  AddEvent(child, 3, 0);
  CInstance* c = Place(child->index, 0, 0);
  Call("event_perform_object", {R(grand->index), R(3), R(0)}, c);
  // There is no object 99, so this call adds nothing to the log.
  Call("event_perform_object", {R(99), R(3), R(0)}, c);
  EXPECT_EQ(Owners(), std::vector<std::string>{Owner(grand, 3, 0)});
}

TEST_F(EventTest, EndlessSelfPerformStopsWithTheRecursionError) {
  AddEvent(grand, 7, 10);
  // Replaces the logging handler with one that performs the same user event again, so only the
  // nesting limit can end it.
  OnEvent() = [](const CEvent&, CInstance* self, CInstance* other) { Event_User(self, other, 0); };
  Call("event_user", {R(0)}, Place(grand->index, 0, 0));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
  // Every nested level has to take its count back, also after the error, or later events would
  // start part of the way to the limit.
  EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(EventTest, PendingRoomChangeFilters) {
  AddEvent(grand, 3, 0);
  AddEvent(grand, 7, 10);
  CInstance* g = Place(grand->index, 0, 0);
  g_Pending = true;
  g_AssetServices.dispatch.roomChangePending = Pending;
  Call("event_perform", {R(3), R(0)}, g);
  Call("event_user", {R(0)}, g);
  EXPECT_TRUE(Owners().empty());
  g->persistent = 1;
  // Persistence lifts the block for the user event only: 3:0 stays filtered while 7:10 runs.
  Call("event_perform", {R(3), R(0)}, g);
  Call("event_user", {R(0)}, g);
  EXPECT_EQ(Owners(), std::vector<std::string>{Owner(grand, 7, 10)});
}

}  // namespace
