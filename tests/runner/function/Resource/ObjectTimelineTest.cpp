// Object and timeline built-ins: templates, parents and their cycle guard, events, moments and deletion.
#include <functional>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

// The object tests need the event lists, which tell which objects respond to an event. They are
// built once the base set-up is done; the timeline tests do without them and use the plain
// fixture.
class ObjectBuiltins : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    BuildObjectEventLists();  // as the game's preparation leaves them
  }
};
using TimelineBuiltins = ResourceTest;

// Tells whether the object is listed for the event. An object that merely inherits the handler is
// listed too, which is how the tests below see parent changes reach children.
bool InList(int32_t type, int32_t subtype, int32_t object) {
  for (int32_t o : Object_EventList(type, subtype))
    if (o == object) return true;
  return false;
}

TEST_F(ObjectBuiltins, QueriesOfObjectsAndOfAMissingOne) {
  struct Case {
    const char* name;
    int32_t object;
    double expected, missing;
  };
  // Numeric properties of a missing object read as -1, yes or no properties as 0. A parent or mask
  // of -1 on an existing object means that it has none, so that answer alone does not prove the
  // object is missing.
  const Case cases[] = {
      {"object_exists", 0, 1, 0},         {"object_get_sprite", 0, 0, -1},     {"object_get_mask", 0, -1, -1},
      {"object_get_parent", 2, 1, -1},    {"object_get_parent", 0, -1, -1},    {"object_get_depth", 0, 10, -1},
      {"object_get_solid", 1, 1, 0},      {"object_get_solid", 0, 0, 0},       {"object_get_visible", 0, 1, 0},
      {"object_get_persistent", 2, 1, 0}, {"object_get_physics", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real(c.name, {R(c.object)}), c.expected) << c.name << " " << c.object;
    EXPECT_EQ(Real(c.name, {R(999)}), c.missing) << c.name;
  }
  EXPECT_EQ(Text(Call("object_get_name", {R(3)})), "obj_other");
  EXPECT_EQ(Text(Call("object_name", {R(999)})), "<undefined>");
}

TEST_F(ObjectBuiltins, SettersChangeTheTemplate) {
  Call("object_set_sprite", {R(3), R(1)});
  Call("object_set_mask", {R(3), R(0)});
  Call("object_set_depth", {R(3), R(-7)});
  // The values 0.6 and 0.4 lie on either side of one half: the first must be stored as true and
  // the second as false, so a setter that merely tested for non-zero would fail here.
  Call("object_set_solid", {R(3), R(0.6)});
  Call("object_set_visible", {R(3), R(0.4)});
  Call("object_set_persistent", {R(3), R(1)});
  Call("object_set_collisions", {R(3), R(1)});
  EXPECT_EQ(Real("object_get_sprite", {R(3)}), 1);
  EXPECT_EQ(Real("object_get_mask", {R(3)}), 0);
  EXPECT_EQ(Real("object_get_depth", {R(3)}), -7);
  EXPECT_EQ(Real("object_get_solid", {R(3)}), 1);
  EXPECT_EQ(Real("object_get_visible", {R(3)}), 0);
  EXPECT_EQ(Real("object_get_persistent", {R(3)}), 1);
  // The mask picks the bits 0x01, 0x02, 0x04 and 0x10. In 0x15 only 0x02 is clear, which matches
  // visible being the one setting of the four that is off. The next call shows that 0x10 follows
  // the collisions setting.
  EXPECT_EQ(Object_Data(3)->flags & 0x17, 0x15);
  Call("object_set_collisions", {R(3), R(0)});
  EXPECT_EQ(Object_Data(3)->flags & 0x10, 0);
}

TEST_F(ObjectBuiltins, ParentsKeepTheRelationFreeOfCycles) {
  // 0 <- 1 <- 2 and 3 <- 4 in the game.
  struct Case {
    int32_t object, parent;
    const char* error;  // null: none
    int32_t parentAfter;
  };
  // Every case leaves the tree as it was, so their order does not matter. Naming an object as its
  // own parent is ignored without an error, while a parent that descends from the object is
  // refused: 1 and 2 both lead back to 0.
  const Case cases[] = {
      {0, 0, nullptr, -1},
      {0, 1, "Creating a cycle in the parent relation.", -1},
      {0, 2, "Creating a cycle in the parent relation.", -1},
      {0, 999999, "Setting a non-existing parent.", -1},
      {2, 2, nullptr, 1},
  };
  for (const Case& c : cases) {
    Errors().clear();
    Call("object_set_parent", {R(c.object), R(c.parent)});
    EXPECT_EQ(Real("object_get_parent", {R(c.object)}), c.parentAfter) << c.object << "<-" << c.parent;
    EXPECT_EQ(Errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
  EXPECT_EQ(Real("object_is_ancestor", {R(2), R(0)}), 1);
  // Ancestry runs through several levels, as from 2 by way of 1 to 0, but an object is not its own
  // ancestor.
  EXPECT_EQ(Real("object_is_ancestor", {R(0), R(0)}), 0);
  EXPECT_EQ(Real("object_is_ancestor", {R(2), R(3)}), 0);

  // obj_other takes obj_parent's step handler at once.
  EXPECT_FALSE(InList(3, 0, 3));
  // One change has to update the whole branch: 3 gains the handler from 0, and 4 gains it through
  // 3. Setting the parent to -1 must take it away from both again.
  Call("object_set_parent", {R(3), R(0)});
  EXPECT_TRUE(InList(3, 0, 3));
  EXPECT_TRUE(InList(3, 0, 4));
  EXPECT_EQ(Real("object_is_ancestor", {R(4), R(0)}), 1);
  Call("object_set_parent", {R(3), R(-1)});
  EXPECT_EQ(Real("object_get_parent", {R(3)}), -1);
  EXPECT_FALSE(InList(3, 0, 3));
  EXPECT_EQ(Real("object_is_ancestor", {R(4), R(0)}), 0);
}

// Compares pointers and looks only at the object's own handlers, not at its parents', so it proves
// who really holds an event.
bool Holds(int32_t object, int32_t type, const CEvent* e) {
  for (const CEvent* h : Object_Data(object)->events[type])
    if (h == e) return true;
  return false;
}

// The stages build on each other, each starting from the tree the previous one left, so they
// cannot be reordered or run alone.
TEST_F(ObjectBuiltins, HandlerLookupsFollowParentAndHandlerChangesMadeAtRunTime) {
  // 0 <- 1 <- 2 and 3 <- 4: obj_parent handles (0, 0), (2, 3), (3, 0) and collision with 3; obj_child and
  // obj_grand (3, 0); obj_other (7, 0), (7, 1), (7, 40). Every stage looks everything up, so later stages
  // find lookups made before the change.
  struct Lookup {
    int32_t object, type, subtype;
    int32_t owner;  // -1: no handler
  };
  struct Stage {
    std::function<void()> change;
    std::vector<Lookup> lookups;
  };
  auto call = [this](const char* name, double a, double b, double c) {
    // The arguments are captured by value because the stage runs long after this helper has
    // returned. Three numbers are always passed, so the parent calls carry an unused 0 at the end.
    return [=, this] { Call(name, {R(a), R(b), R(c)}); };
  };
  // For type 4 the subtype is the other object, and the search climbs its parents as well. In the
  // first stage {2, 4, 4, 0} succeeds because 2 descends from 0, which handles collisions with 3,
  // the parent of 4. The last stage puts 2 directly under 0, while 1 stays detached.
  const Stage stages[] = {
      {[] {},
       {{2, 3, 0, 2}, {2, 0, 0, 0}, {2, 2, 3, 0}, {2, 4, 3, 0}, {2, 4, 4, 0}, {1, 4, 0, -1},
        {4, 7, 0, 3}, {4, 3, 0, -1}, {4, 0, 0, -1}, {4, 4, 3, -1}, {3, 7, 40, 3}}},
      {call("object_set_parent", 3, 0, 0),
       {{4, 3, 0, 0}, {4, 0, 0, 0}, {4, 4, 3, 0}, {4, 4, 4, 0}, {4, 7, 0, 3}, {3, 2, 3, 0}, {2, 4, 3, 0}}},
      {call("object_event_clear", 3, 7, 0), {{4, 7, 0, -1}, {3, 7, 0, -1}, {4, 7, 1, 3}, {4, 3, 0, 0}}},
      {call("object_set_parent", 3, -1, 0), {{4, 3, 0, -1}, {4, 0, 0, -1}, {4, 4, 3, -1}, {4, 7, 1, 3}}},
      {call("object_set_parent", 1, -1, 0), {{2, 3, 0, 2}, {2, 0, 0, -1}, {2, 4, 3, -1}, {1, 0, 0, -1}}},
      {call("object_set_parent", 2, 0, 0), {{2, 0, 0, 0}, {2, 2, 3, 0}, {2, 4, 4, 0}, {2, 4, 2, -1}, {2, 3, 0, 2}}},
  };
  for (size_t k = 0; k < std::size(stages); ++k) {
    stages[k].change();
    for (const Lookup& l : stages[k].lookups) {
      // The start value -7 is no valid owner and not the marker for a missing handler, so a lookup
      // that finds an event without setting its owner fails the comparison.
      int32_t owner = -7;
      CEvent* e = FindEventWithParents(l.object, l.type, l.subtype, &owner);
      EXPECT_EQ(e ? owner : -1, l.owner) << "stage " << k << ": object " << l.object << " (" << l.type << ", "
                                         << l.subtype << ")";
      if (e) { EXPECT_TRUE(Holds(owner, l.type, e)) << "stage " << k << ": the handler is not the owner's"; }
    }
  }
}

TEST_F(ObjectBuiltins, AddedDeletedAndClearedEvents) {
  double a = Real("object_add", {});
  double b = Real("object_add", {});
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(Text(Call("object_get_name", {R(a)})), "__newobject" + std::to_string(int(a)));
  EXPECT_EQ(Text(Call("object_get_name", {R(b)})), "__newobject" + std::to_string(int(b)));
  EXPECT_EQ(Real("object_delete", {R(a)}), 1);
  EXPECT_EQ(Real("object_exists", {R(a)}), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Real("object_delete", {R(a)}), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to delete non-existing object."}));

  // obj_other's handler (7, 0) also serves its child obj_otherchild.
  ASSERT_TRUE(InList(7, 0, 3));
  ASSERT_TRUE(InList(7, 0, 4));
  // Clearing the parent's handler must drop the child from the list as well, since it had no
  // handler of its own, while the neighbouring subtype 1 stays.
  Call("object_event_clear", {R(3), R(7), R(0)});
  EXPECT_FALSE(InList(7, 0, 3));
  EXPECT_FALSE(InList(7, 0, 4));
  EXPECT_TRUE(InList(7, 1, 3));
  Errors().clear();
  // An event type out of range is reported as an error and not used as an index.
  Call("object_event_clear", {R(3), R(15), R(0)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"RUNTIME:Invalid event argument"}));
  Call("object_event_add", {R(3), R(7), R(1), Str("x = 1")});
  EXPECT_EQ(console.text, "object_event_add :: deprecated function\n");
}

TEST_F(TimelineBuiltins, MomentsStayInTimeOrder) {
  double t = Real("timeline_add", {});
  EXPECT_EQ(Text(Call("timeline_get_name", {R(t)})), "__newtimeline" + std::to_string(int(t)));
  // Added out of order on purpose: the moments must come out as 10, 20, 30.
  for (int step : {30, 10, 20}) Call("timeline_moment_add_script", {R(t), R(step), R(0)});
  CTimeLine* line = TimeLine_Get(int32_t(t));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(Real("timeline_size", {R(t)}), 3);
  EXPECT_EQ(line->GetMomentTime(0), 10);
  EXPECT_EQ(line->GetMomentTime(1), 20);
  EXPECT_EQ(line->GetMomentTime(2), 30);
  // Step 20 is already taken, so its script is replaced and the size stays 3. Two moments never
  // share a step here.
  Call("timeline_moment_add_script", {R(t), R(20), R(1)});
  EXPECT_EQ(Real("timeline_size", {R(t)}), 3);
  EXPECT_EQ(line->GetEvent(1)->script, 1);
  EXPECT_EQ(Real("timeline_max_moment", {R(t)}), 30);
  // Step 15 falls between two moments. Clearing needs an exact match and must not take the nearest
  // one.
  Call("timeline_moment_clear", {R(t), R(15)});  // no moment there
  EXPECT_EQ(line->GetMomentTime(1), 20);
  EXPECT_EQ(line->GetEvent(1)->script, 1);
  // Removing the middle moment closes the gap, so step 30 moves from position 2 to position 1.
  Call("timeline_moment_clear", {R(t), R(20)});
  EXPECT_EQ(line->GetMomentTime(1), 30);
  Call("timeline_clear", {R(t)});
  EXPECT_EQ(Real("timeline_size", {R(t)}), 0);
  // An empty timeline answers 0 here, whereas a missing one answers -1.
  EXPECT_EQ(Real("timeline_max_moment", {R(t)}), 0);
  Call("timeline_moment_add", {R(t), R(1), Str("x = 1")});
  EXPECT_EQ(console.text, "timeline_moment_add :: deprecated function\n");
  EXPECT_EQ(Real("timeline_size", {R(t)}), 0);
}

// Timeline 1 comes from the game data with two moments, the last at step 10. Index 40 is missing
// and gives each query's fallback, then the failed delete with its error.
TEST_F(TimelineBuiltins, QueriesAndDeletion) {
  EXPECT_EQ(Real("timeline_exists", {R(1)}), 1);
  EXPECT_EQ(Text(Call("timeline_name", {R(1)})), "tl_back");
  EXPECT_EQ(Real("timeline_size", {R(1)}), 2);
  EXPECT_EQ(Real("timeline_max_moment", {R(1)}), 10);
  struct Case {
    const char* name;
    double missing;
  };
  for (const Case& c : {Case{"timeline_exists", 0}, Case{"timeline_size", -1}, Case{"timeline_max_moment", -1}})
    EXPECT_EQ(Real(c.name, {R(40)}), c.missing) << c.name;
  EXPECT_EQ(Text(Call("timeline_get_name", {R(40)})), "<undefined>");
  EXPECT_EQ(Real("timeline_delete", {R(0)}), 1);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Real("timeline_delete", {R(40)}), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to delete non-existing timeline."}));
}

}  // namespace
}  // namespace restest
