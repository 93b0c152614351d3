// Per-event object lists and collision pairs built from the parent graph, and the load-time bounds on them.
#include <gtest/gtest.h>

#include <algorithm>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Graph.h"
#include "runner/assets/Object_Main.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

// A family of objects: handlers on parents, collisions with parents and with children.
zbb::Game Families() {
  // Handler entries read as type, subtype, code index. Type 4 is a collision whose subtype is the
  // index of the other object, so the numbers below depend on the order of the add calls and on
  // MiniGame holding exactly five objects.
  zbb::Game g = fixture::MiniGame();
  auto add = [&](const char* name, int32_t parent, std::vector<zbb::Event> events) {
    zbb::Object o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    g.objects.push_back(o);
  };
  // MiniGame has objects 0-4; these are 5-11.
  add("obj_root", -100, {{4, 10, 0}, {2, 3, 0}, {8, 77, 0}});
  add("obj_mid", 5, {{9, 65, 0}, {4, 11, 0}});
  add("obj_leaf", 6, {{3, 0, 0}, {2, 3, 0}});
  add("obj_other", -100, {{4, 6, 0}, {8, 0, 0}});
  // A handler naming object 5 also holds for its descendants 6 and 7, so this entry alone pairs
  // object 9 with three objects.
  add("obj_otherchild", 8, {{4, 5, 0}});
  // Objects 5 and 10 name each other, so the pair is found from both sides and must still be
  // listed once, as (5, 10).
  add("obj_target", -100, {{4, 5, 0}, {13, 128, 0}});
  add("obj_targetchild", 10, {{10, 1, 0}, {6, 60, 0}});
  return g;
}

// The expected list, found by asking the parent-chain lookup for each object in turn. The result
// is in ascending index order, which the comparison with the built list relies on.
std::vector<int32_t> WalkedList(int32_t type, int32_t subtype) {
  std::vector<int32_t> l;
  for (int32_t i = 0; i < Object_Number(); ++i)
    if (int32_t owner; Object_Data(i) && FindEventWithParents(i, type, subtype, &owner)) l.push_back(i);
  return l;
}

// The pair list by its definition: every (a, b) in index order, once per unordered pair.
std::vector<std::pair<int32_t, int32_t>> WalkedPairs() {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t a = 0; a < Object_Number(); ++a)
    for (int32_t b = 0; b < Object_Number(); ++b) {
      int32_t owner;
      if (!Object_Data(a) || !Object_Data(b) || !FindEventWithParents(a, 4, b, &owner)) continue;
      // The reverse check drops (10, 5) once (5, 10) is in. An object that collides with itself
      // gives (a, a), which is not in the list yet when reached and so is added once.
      if (std::find(pairs.begin(), pairs.end(), std::make_pair(b, a)) != pairs.end()) continue;
      if (std::find(pairs.begin(), pairs.end(), std::make_pair(a, b)) != pairs.end()) continue;
      pairs.push_back({a, b});
    }
  return pairs;
}

class ObjectGraphTest : public ::testing::Test {
 protected:
  // The fast collision option keeps its value through a later load, so unloading alone would carry
  // it from one test into the next.
  void TearDown() override {
    UnloadGameData();
    fixture::FreshRun();
  }
};

TEST_F(ObjectGraphTest, ListsAndPairsMatchTheParentWalk) {
  std::vector<uint8_t> b = fixture::Build(Families());
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  BuildObjectEventLists();
  // A type whose highest subtype is negative has no lists. The max with 0 still gives it one
  // round, at subtype 0, where the list must be empty.
  for (int32_t t = 0; t < kEventTypes; ++t)
    for (int32_t s = 0; s <= std::max(0, ObjectGraph_ListHighest(t)); ++s)
      EXPECT_EQ(Object_EventList(t, s), ObjectGraph_ListHighest(t) >= 0 ? WalkedList(t, s) : std::vector<int32_t>{})
          << t << " " << s;
  std::vector<std::pair<int32_t, int32_t>> built;
  for (const auto& p : Object_CollisionPairs()) built.push_back({p.a, p.b});
  // Comparing vectors checks the order of the pairs and which object comes first in each, not just
  // which pairs exist.
  EXPECT_EQ(built, WalkedPairs());
  // MiniGame alone gives 6 pairs, so ten are reached only when the added families pair up too. It
  // also rules out two empty lists agreeing.
  EXPECT_GE(built.size(), 10u);  // the families above pair many objects
  for (int32_t i = 0; i < Object_Number(); ++i) {
    bool paired = std::any_of(built.begin(), built.end(), [&](auto p) { return p.first == i || p.second == i; });
    EXPECT_EQ((Object_Data(i)->flags & 8) != 0, paired) << i;
  }
}

TEST_F(ObjectGraphTest, TheFastPathFlagsTheSameObjectsWithoutPairs) {
  std::vector<uint8_t> b = fixture::Build(Families());
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  // The fast path leaves no pair list to read, so the expected flags come from the lookups, which
  // work before the lists are built.
  std::vector<std::pair<int32_t, int32_t>> walked = WalkedPairs();
  // Set between the load and the build, because the build is what acts on it.
  g_Options.fastCollision = true;
  BuildObjectEventLists();
  EXPECT_TRUE(Object_CollisionPairs().empty());
  for (int32_t i = 0; i < Object_Number(); ++i) {
    bool paired = std::any_of(walked.begin(), walked.end(), [&](auto p) { return p.first == i || p.second == i; });
    EXPECT_EQ((Object_Data(i)->flags & 8) != 0, paired) << i;
  }
}

// A chain of objects, each the parent of the next, each with handlers: every list walks it.
zbb::Game LongChain(int length) {
  zbb::Game g = fixture::MiniGame();
  for (int i = 0; i < length; ++i) {
    zbb::Object o;
    o.name = "obj_link" + std::to_string(i);
    // The parent is the object pushed just before. With five MiniGame objects, link 0 gets index 5
    // and link 1 names 5 as its parent. The first link's -100 means no parent.
    o.parent = i == 0 ? -100 : int32_t(g.objects.size()) - 1;
    o.events = {{7, 128, 0}};
    g.objects.push_back(o);
  }
  return g;
}

// Many objects under one parent that collides with itself: every pair of them is a pair.
zbb::Game OneBigFamily(int children) {
  zbb::Game g = fixture::MiniGame();
  zbb::Object root;
  root.name = "obj_all";
  // Read before the push, the size is the index the root is about to get, so the root names itself
  // as its collision partner.
  root.events = {{4, int(g.objects.size()), 0}};
  g.objects.push_back(root);
  for (int i = 0; i < children; ++i) {
    zbb::Object o;
    o.name = "obj_member" + std::to_string(i);
    // The size grows by one each round and i takes that back, so the result stays the root's
    // index: 6 - 1 - 0 = 5, then 7 - 1 - 1 = 5.
    o.parent = int32_t(g.objects.size()) - 1 - i;
    g.objects.push_back(o);
  }
  return g;
}

TEST_F(ObjectGraphTest, ChainsAndFamiliesCostingMoreThanTheFileAreRefused) {
  struct Case {
    zbb::Game game;
    const char* refusal;  // empty: loads
    size_t listed, pairs;  // objects listed for (7, 128), collision pairs beyond MiniGame's
  };
  // Climbing from every link to the top takes n(n+1)/2 visits: 20100 for 200 links, about 18
  // million for 6000. A family of 200 children and its root gives 201 * 202 / 2 = 20301 pairs,
  // self pairs included, and 3000 children about 4.5 million. Both grow with the square of the
  // object count, while the file grows only in step with it.
  const Case cases[] = {
      {LongChain(200), "", 200, 0},
      {LongChain(6000), "the objects' parent chains take more steps than a file of", 0, 0},
      {OneBigFamily(200), "", 0, 201 * 202 / 2},
      {OneBigFamily(3000), "the collision pairs need more memory than a file of", 0, 0},
  };
  std::vector<uint8_t> mini = fixture::Build(fixture::MiniGame());
  ASSERT_TRUE(fixture::Load(mini));
  BuildObjectEventLists();
  // Measured rather than written down, so the cases count only the pairs they add.
  const size_t miniPairs = Object_CollisionPairs().size();
  UnloadGameData();
  for (const Case& c : cases) {
    std::vector<uint8_t> b = fixture::Build(c.game);
    bool loaded = fixture::Load(b);
    EXPECT_EQ(loaded, *c.refusal == 0) << GameData_LastError();
    if (loaded) {
      BuildObjectEventLists();
      EXPECT_EQ(Object_EventList(7, 128).size(), c.listed);
      EXPECT_EQ(Object_CollisionPairs().size(), miniPairs + c.pairs);
    } else {
      // Only the fixed part of the message is looked for, since the text goes on after it.
      EXPECT_NE(GameData_LastError().find(c.refusal), std::string::npos) << GameData_LastError();
    }
    UnloadGameData();
  }
}

}  // namespace
