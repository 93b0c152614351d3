// The instance R-tree against brute force, its node splits, the tree kept with instances, and both collision passes.
#include <algorithm>
#include <random>
#include <set>

#include "tests/runner/room/RoomTestSupport.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/Run_Room.h"

namespace {

using roomtest::RoomFixture;
using Tree = InstanceTree;

CInstance* Fake(int i) { return reinterpret_cast<CInstance*>(uintptr_t(i + 1) * 16); }

struct Box {
  int min[2], max[2];
};

bool Overlaps(const Box& a, const Box& b) {
  return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1];
}

std::set<CInstance*> Found(const Tree& t, const Box& q) {
  std::set<CInstance*> out;
  t.Search(q.min, q.max,
           [](CInstance* d, void* c) {
             static_cast<std::set<CInstance*>*>(c)->insert(d);
             return true;
           },
           &out);
  return out;
}

Box RandomBox(std::mt19937& rng, int extent, int maxSize) {
  std::uniform_int_distribution<int> pos(0, extent), size(0, maxSize);
  Box b;
  b.min[0] = pos(rng);
  b.min[1] = pos(rng);
  b.max[0] = b.min[0] + size(rng);
  b.max[1] = b.min[1] + size(rng);
  return b;
}

TEST(RTreeTest, QueriesMatchBruteForceThroughInsertsAndRemovals) {
  std::mt19937 rng(20261214);
  Tree tree;
  std::vector<Box> boxes;
  std::vector<bool> live;
  for (int i = 0; i < 3000; ++i) {
    boxes.push_back(RandomBox(rng, 2000, 60));
    live.push_back(true);
    tree.Insert(boxes.back().min, boxes.back().max, Fake(i));
  }
  auto check = [&](int queries) {
    for (int q = 0; q < queries; ++q) {
      Box qb = RandomBox(rng, 2000, 300);
      std::set<CInstance*> want;
      for (size_t i = 0; i < boxes.size(); ++i)
        if (live[i] && Overlaps(boxes[i], qb)) want.insert(Fake(int(i)));
      ASSERT_EQ(Found(tree, qb), want);
    }
  };
  ASSERT_TRUE(tree.Valid());
  check(300);
  // Remove two thirds in random order; every removal finds its entry.
  std::vector<int> order(boxes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t k = 0; k < order.size() * 2 / 3; ++k) {
    int i = order[k];
    ASSERT_TRUE(tree.Remove(boxes[size_t(i)].min, boxes[size_t(i)].max, Fake(i)));
    live[size_t(i)] = false;
  }
  EXPECT_TRUE(tree.Valid());
  EXPECT_EQ(tree.Count(), 1000);
  check(300);
  // An entry is matched by its data: a rectangle that misses it finds nothing.
  int kept = order.back();
  Box far = {{5000, 5000}, {5001, 5001}};
  EXPECT_FALSE(tree.Remove(far.min, far.max, Fake(kept)));
  EXPECT_EQ(tree.Count(), 1000);
}

TEST(RTreeTest, TouchingEdgesOverlapAndCallbackCanStop) {
  Tree tree;
  int a0[2] = {0, 0}, a1[2] = {10, 10}, b0[2] = {10, 0}, b1[2] = {20, 10}, c0[2] = {21, 0}, c1[2] = {30, 10};
  tree.Insert(a0, a1, Fake(0));
  tree.Insert(b0, b1, Fake(1));
  tree.Insert(c0, c1, Fake(2));
  EXPECT_EQ(Found(tree, Box{{10, 5}, {10, 5}}), (std::set<CInstance*>{Fake(0), Fake(1)}));
  int calls = 0;
  int hits = tree.Search(a0, c1, [](CInstance*, void* c) { return ++*static_cast<int*>(c) < 2; }, &calls);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(hits, 2);
}

TEST(RTreeTest, SeventhEntrySplitsTheLeafIntoTwoToFive) {
  Tree tree;
  for (int i = 0; i < 6; ++i) {
    int lo[2] = {i * 10, 0}, hi[2] = {i * 10 + 5, 5};
    tree.Insert(lo, hi, Fake(i));
  }
  EXPECT_EQ(tree.Root()->level, 0);
  int lo[2] = {1000, 1000}, hi[2] = {1005, 1005};
  tree.Insert(lo, hi, Fake(6));
  const Tree::Node* root = tree.Root();
  ASSERT_EQ(root->level, 1);
  ASSERT_EQ(root->count, 2);
  int total = 0;
  for (int i = 0; i < 2; ++i) {
    int n = root->branch[i].child->count;
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 5);
    total += n;
  }
  EXPECT_EQ(total, 7);
  EXPECT_TRUE(tree.Valid());
}

// ---------------------------------------------------------------- with instances

class CollisionTest : public RoomFixture {
 protected:
  std::set<CInstance*> Query(int l, int t, int r, int b) {
    std::set<CInstance*> out;
    Collision_Query(l, t, r, b,
                    [](CInstance* i, void* c) {
                      static_cast<std::set<CInstance*>*>(c)->insert(i);
                      return true;
                    },
                    &out);
    return out;
  }
  std::set<CInstance*> Brute(int l, int t, int r, int b) {
    std::set<CInstance*> out;
    for (CInstance* i = room->activeHead; i; i = i->nextActive) {
      if (i->bboxDirty) i->Compute_BoundingBox(false);
      if (i->bboxLeft <= r && l <= i->bboxRight && i->bboxTop <= b && t <= i->bboxBottom) out.insert(i);
    }
    return out;
  }
};

TEST_F(CollisionTest, TreeFollowsInstancesAsTheyMoveAndGo) {
  g_SpatialTreeMode = true;
  CollisionResetTree();
  ObjectRecord* o = AddObject();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0, 1000);
  std::vector<CInstance*> all;
  for (int i = 0; i < 400; ++i) all.push_back(CRoom_AddInstance(room, pos(rng), pos(rng), o->index));
  EXPECT_EQ(Collision_CheckListCount(), 400);
  for (int i = 0; i < 400; i += 3) all[size_t(i)]->SetPosition(pos(rng), pos(rng));
  EXPECT_TRUE(Collision_OnRefreshList(all[0]));
  for (int i = 0; i < 400; i += 7) all[size_t(i)]->SetImageXScale(3);
  for (int i = 1; i < 400; i += 5) {
    CRoom_DeleteInstance(room, all[size_t(i)]);
    all[size_t(i)] = nullptr;
  }
  std::uniform_int_distribution<int> q(0, 1000), s(0, 200);
  for (int k = 0; k < 100; ++k) {
    int l = q(rng), t = q(rng), r = l + s(rng), b = t + s(rng);
    ASSERT_EQ(Query(l, t, r, b), Brute(l, t, r, b)) << k;
  }
  EXPECT_EQ(Collision_RefreshListCount(), 0);
  EXPECT_TRUE(Collision_Tree()->Valid());
  EXPECT_EQ(Collision_Tree()->Count(), room->activeCount);
  EXPECT_TRUE(CRoom_Validate(room));
}

TEST_F(CollisionTest, ManyDestroyedInstancesRebuildTheTreeOnce) {
  g_SpatialTreeMode = true;
  CollisionResetTree();
  ObjectRecord* o = AddObject();
  for (int i = 0; i < 300; ++i) CRoom_AddInstance(room, float(i), 0, o->index);
  struct Case {
    int destroyed;
    int rebuilds;
  } cases[] = {{250, 0}, {251, 1}};
  for (const Case& c : cases) {
    int before = Collision_RebuildCount();
    int n = 0;
    for (CInstance* i = room->activeHead; i && n < 20; i = i->nextActive, ++n) Instance_SetMarked(i);
    g_DestroyedInstanceCount = c.destroyed;
    CRoom_RemoveMarkedInstances(room);
    EXPECT_EQ(Collision_RebuildCount() - before, c.rebuilds) << c.destroyed;
    EXPECT_EQ(g_DestroyedInstanceCount, 0);
    ASSERT_NE(Collision_Tree(), nullptr);
    EXPECT_EQ(Collision_Tree()->Count(), room->activeCount);
  }
}

TEST_F(CollisionTest, LegacyPassPutsSolidPairsBackAndSkipsNewInstances) {
  ObjectRecord* a = AddObject(0, 0, 16 | OBJECT_SOLID);
  ObjectRecord* b = AddObject();
  AddEvent(a, 4, b->index);
  BuildObjectEventLists();
  ASSERT_EQ(Object_CollisionPairs().size(), 1u);
  CInstance* ia = CRoom_AddInstance(room, 0, 0, a->index);
  CInstance* ib = CRoom_AddInstance(room, 30, 0, b->index);
  // Both moved into each other this step, and keep moving toward each other.
  ia->xPrevious = -20;
  ib->xPrevious = 50;
  ia->SetPosition(10, 0);
  ib->SetPosition(20, 0);
  ia->hspeed = 2;
  ib->hspeed = -2;
  static CRoom* s_room;
  static ObjectRecord* s_b;
  s_room = room;
  s_b = b;
  roomtest::OnEvent() = [](const CEvent&, CInstance*, CInstance*) {
    CRoom_AddInstance(s_room, 10, 0, s_b->index);  // overlaps, but is new this pass
  };
  HandleCollisionEvents();
  std::string ida = std::to_string(ia->id), idb = std::to_string(ib->id);
  // Event on a (other b); b has no handler of its own for a.
  EXPECT_EQ(roomtest::Performed(), (std::vector<std::string>{ida + ":4:" + std::to_string(b->index) + ":" + idb}));
  // After the events they moved one step (-18, 48) and no longer overlap, so they stay there.
  EXPECT_FLOAT_EQ(ia->x, -18);
  EXPECT_FLOAT_EQ(ib->x, 48);

  // Still overlapping after the step: both end at their previous positions.
  roomtest::Performed().clear();
  roomtest::OnEvent() = nullptr;
  ia->xPrevious = 0;
  ib->xPrevious = 5;
  ia->SetPosition(0, 0);
  ib->SetPosition(5, 0);
  HandleCollisionEvents();
  EXPECT_FLOAT_EQ(ia->x, 0);
  EXPECT_FLOAT_EQ(ib->x, 5);
  // The new instance from the first pass takes part in this one.
  EXPECT_EQ(roomtest::Performed().size(), 2u);
}

TEST_F(CollisionTest, LegacyPassMeetsAPairOfInstancesOnceWhateverPairsOfTheirAncestorsAreListed) {
  // P handles collision with B; C is P's child and D is B's child. The pair list holds (P, B), (P, D), (C, B)
  // and (C, D), and the instances of C and D are in the lists of both levels; each pair of instances is met
  // once, in the entry of its own two objects.
  ObjectRecord* p = AddObject();
  ObjectRecord* b = AddObject();
  ObjectRecord* c = AddObject();
  ObjectRecord* d = AddObject();
  c->parentIndex = p->index;
  c->parent = p;
  d->parentIndex = b->index;
  d->parent = b;
  AddEvent(p, 4, b->index);
  BuildObjectEventLists();
  ASSERT_EQ(Object_CollisionPairs().size(), 4u);
  CInstance* ip = CRoom_AddInstance(room, 0, 0, p->index);
  CInstance* ic = CRoom_AddInstance(room, 0, 0, c->index);
  CInstance* ib = CRoom_AddInstance(room, 8, 8, b->index);
  CInstance* id = CRoom_AddInstance(room, 8, 8, d->index);
  HandleCollisionEvents();
  auto met = [](CInstance* x, CInstance* y) {
    return std::to_string(x->id) + ":4:" + std::to_string(y->objectIndex) + ":" + std::to_string(y->id);
  };
  EXPECT_EQ(roomtest::Performed(), (std::vector<std::string>{met(ip, ib), met(ip, id), met(ic, ib), met(ic, id)}));
}

TEST_F(CollisionTest, LegacyPassLooksForTheSecondHandlerAsTheFirstLeftThings) {
  // A handles collisions with B; B has no handler for A, C handles A. A's event changes what B's event is.
  struct Case {
    const char* name;
    int change;  // 0: none, 1: a becomes a C, 2: b becomes a C, 3: B gains a handler for A
    const char* expected;  // events after a's: "" or b's, as "type:subtype of"
  };
  const Case cases[] = {
      {"nothing changed", 0, ""},
      {"a changed object", 1, "4:C"},  // B handles C (below)
      {"b changed object", 2, "4:A"},
      {"a handler added", 3, "4:A"},
  };
  ObjectRecord* a = AddObject();
  ObjectRecord* b = AddObject();
  ObjectRecord* c = AddObject();
  AddEvent(a, 4, b->index);
  AddEvent(c, 4, a->index);
  AddEvent(b, 4, c->index);
  BuildObjectEventLists();
  static const Case* s_case;
  static ObjectRecord *s_b, *s_c;
  static int s_events;
  s_b = b;
  s_c = c;
  roomtest::OnEvent() = [](const CEvent&, CInstance* self, CInstance* other) {
    if (s_events++ > 0) return;
    if (s_case->change == 1) self->ChangeObject(s_c->index);
    if (s_case->change == 2) other->ChangeObject(s_c->index);
    if (s_case->change == 3) AddEvent(s_b, 4, self->objectIndex);
  };
  for (const Case& k : cases) {
    CRoom_Destroy(room);
    room = new CRoom();
    SetRunRoom(room);
    roomtest::Performed().clear();
    s_case = &k;
    s_events = 0;
    CInstance* ia = CRoom_AddInstance(room, 0, 0, a->index);
    CInstance* ib = CRoom_AddInstance(room, 8, 8, b->index);
    HandleCollisionEvents();
    std::vector<std::string> expected{std::to_string(ia->id) + ":4:" + std::to_string(b->index) + ":" +
                                      std::to_string(ib->id)};
    if (*k.expected) {
      int32_t subtype = k.expected[2] == 'C' ? c->index : a->index;
      expected.push_back(std::to_string(ib->id) + ":4:" + std::to_string(subtype) + ":" + std::to_string(ia->id));
    }
    EXPECT_EQ(roomtest::Performed(), expected) << k.name;
    g_ObjectChangeList.Clear();
  }
}

TEST_F(CollisionTest, TreePassHandlesEachPairOnceInQueryOrder) {
  g_SpatialTreeMode = true;
  CollisionResetTree();
  ObjectRecord* a = AddObject();
  ObjectRecord* b = AddObject();
  AddEvent(a, 4, b->index);
  AddEvent(b, 4, a->index);
  CInstance* ia = CRoom_AddInstance(room, 0, 0, a->index);
  CInstance* ib = CRoom_AddInstance(room, 8, 8, b->index);
  CInstance* far = CRoom_AddInstance(room, 500, 500, b->index);
  HandleCollisionEvents();
  // The check list is walked from its head: the newest mark first.
  std::string ida = std::to_string(ia->id), idb = std::to_string(ib->id);
  EXPECT_EQ(roomtest::Performed(),
            (std::vector<std::string>{idb + ":4:" + std::to_string(a->index) + ":" + ida,
                                      ida + ":4:" + std::to_string(b->index) + ":" + idb}));
  EXPECT_EQ(Collision_PairsCollided(), 1);
  // The hit stays marked for the next pass; the still instance far away does not.
  EXPECT_TRUE(Collision_OnCheckList(ia));
  EXPECT_FALSE(Collision_OnCheckList(far));
  EXPECT_EQ(Collision_PassNumber() > 0, true);
}

TEST_F(CollisionTest, AnimatedPreciseMaskStaysOnTheCheckList) {
  g_SpatialTreeMode = true;
  CollisionResetTree();
  ObjectRecord* o = AddObject(1);
  ObjectRecord* p = AddObject(0);
  CInstance* animated = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* plain = CRoom_AddInstance(room, 100, 0, p->index);
  HandleCollisionEvents();
  EXPECT_TRUE(Collision_OnCheckList(animated));
  EXPECT_FALSE(Collision_OnCheckList(plain));
}

}  // namespace
