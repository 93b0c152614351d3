// With-iteration over self, other, all, objects, ids and noone, as generated code runs it.
#include "ExecFixture.h"
#include "runner/core/Code/With.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Interface/Game_With.h"

#include <algorithm>

using namespace exec_test;

namespace {
class With : public World {
 protected:
  // Runs a with-statement the way generated code does and records each self and other seen.
  std::vector<CInstance*> Visit(CInstance** self, CInstance** other, int32_t target, int32_t* begin = nullptr,
                                std::vector<CInstance*>* others = nullptr) {
    std::vector<CInstance*> seen;
    WithIterator it;
    int32_t n = WithIterator_Begin(&it, self, other, target);
    if (begin) *begin = n;
    if (n > 0) {
      do {
        seen.push_back(*self);
        if (others) others->push_back(*other);
      } while (WithIterator_Next(&it, self));
    }
    WithIterator_End(&it, self, other);
    return seen;
  }

  // The same for with (all) cut down to some objects; counts the walks of the room list.
  std::vector<CInstance*> VisitAmong(CInstance** self, CInstance** other, const std::vector<int32_t>& objects) {
    std::vector<CInstance*> seen;
    WithIterator it;
    if (WithIterator_BeginAmong(&it, self, other, objects.data(), int32_t(objects.size())) > 0) {
      do seen.push_back(*self);
      while (WithIterator_Next(&it, self));
    }
    WithIterator_End(&it, self, other);
    return seen;
  }

  // with (all) as the light pass saw it: every instance, then those of the objects kept.
  std::vector<CInstance*> AllOf(CInstance** self, CInstance** other, const std::vector<int32_t>& objects) {
    std::vector<CInstance*> kept;
    for (CInstance* i : Visit(self, other, TARGET_ALL))
      if (std::count(objects.begin(), objects.end(), i->objectIndex)) kept.push_back(i);
    return kept;
  }

  static int& Walks() {
    static int walks = 0;
    return walks;
  }
  static CInstance* CountedFirst() {
    ++Walks();
    return FirstActive();
  }
};
}  // namespace

TEST_F(With, SelfOtherAndNooneSwapAndRestore) {
  AddObject(0, "obj");
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  CInstance* self = a;
  CInstance* other = b;
  std::vector<CInstance*> others;
  int32_t n = 0;
  EXPECT_EQ(Visit(&self, &other, TARGET_OTHER, &n, &others), std::vector<CInstance*>{b});
  EXPECT_EQ(n, 1);
  EXPECT_EQ(others, std::vector<CInstance*>{a});
  EXPECT_EQ(self, a);
  EXPECT_EQ(other, b);

  others.clear();
  EXPECT_EQ(Visit(&self, &other, TARGET_SELF, &n, &others), std::vector<CInstance*>{a});
  EXPECT_EQ(others, std::vector<CInstance*>{a});

  for (int32_t target : {TARGET_NOONE, TARGET_GLOBAL, TARGET_LOCAL}) {
    EXPECT_TRUE(Visit(&self, &other, target, &n).empty());
    EXPECT_EQ(n, -1);
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, b);
  }
  EXPECT_TRUE(Visit(&self, &other, -77, &n).empty());
  EXPECT_EQ(n, 0);
}

TEST_F(With, AllVisitsTheRoomLastToFirstWithOtherTheCaller) {
  AddObject(0, "obj");
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  CInstance* c = Spawn(0);
  CInstance* caller = b;
  CInstance* self = caller;
  CInstance* other = nullptr;
  std::vector<CInstance*> others;
  int32_t n = 0;
  EXPECT_EQ(Visit(&self, &other, TARGET_ALL, &n, &others), (std::vector<CInstance*>{c, b, a}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(others, (std::vector<CInstance*>{b, b, b}));
  EXPECT_EQ(self, caller);
  EXPECT_EQ(other, nullptr);

  // Deactivated instances are not gathered; an empty room visits nothing.
  b->deactivated = 1;
  EXPECT_EQ(Visit(&self, &other, TARGET_ALL), (std::vector<CInstance*>{c, a}));
  a->deactivated = c->deactivated = 1;
  EXPECT_TRUE(Visit(&self, &other, TARGET_ALL, &n).empty());
  EXPECT_EQ(n, 0);

  // A room of a few hundred, every third one out of play, is gathered whole and in order.
  std::vector<CInstance*> expected;
  for (int k = 0; k < 300; ++k) {
    CInstance* i = Spawn(0);
    if (k % 3 == 0) i->deactivated = 1;
    else if (k % 3 == 1) Instance_SetMarked(i);
    else expected.insert(expected.begin(), i);
  }
  EXPECT_EQ(Visit(&self, &other, TARGET_ALL, &n), expected);
  EXPECT_EQ(n, 100);
}

TEST_F(With, ObjectTargetsIncludeDescendantsAndPendingChangesOnce) {
  CObject* parent = AddObject(1, "obj_enemy");
  AddObject(2, "obj_goomba", parent);
  AddObject(3, "obj_coin");
  CInstance* e = Spawn(1);
  CInstance* g1 = Spawn(2);
  CInstance* g2 = Spawn(2);
  Spawn(3);
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  EXPECT_EQ(Visit(&self, &other, 1), (std::vector<CInstance*>{g2, g1, e}));

  // An instance changed to obj_enemy this step is visited once; one met again is moved last, not doubled.
  CInstance* changed = new CInstance(0, 0, 100900, 1, false);
  g_ObjectChangeList.Add(changed);
  g_PendingActivationList.Add(e);
  EXPECT_EQ(Visit(&self, &other, 1), (std::vector<CInstance*>{e, changed, g2, g1}));
  // A pending instance of a child object does not belong exactly to the parent target.
  g_ObjectChangeList.Clear();
  g_PendingActivationList.Clear();
  g_PendingActivationList.Add(changed);
  changed->objectIndex = 2;
  EXPECT_EQ(Visit(&self, &other, 1), (std::vector<CInstance*>{g2, g1, e}));
  g_PendingActivationList.Clear();
  delete changed;

  EXPECT_EQ(WithCollect_Count(), 0);
  EXPECT_TRUE(Visit(&self, &other, 55).empty());
}

TEST_F(With, InstanceChangedIntoAnObjectWithoutInstancesIsVisitedOnce) {
  AddObject(1, "obj_empty");
  AddObject(2, "obj_coin");
  CInstance* coin = Spawn(2);
  coin->objectIndex = 1;  // changed this step, still on obj_coin's lists
  g_ObjectChangeList.Add(coin);
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  int32_t n = 0;
  EXPECT_EQ(Visit(&self, &other, 1, &n), std::vector<CInstance*>{coin});
  EXPECT_EQ(n, 1);
  g_ObjectChangeList.Clear();
  g_PendingActivationList.Add(coin);
  EXPECT_EQ(Visit(&self, &other, 1), std::vector<CInstance*>{coin});
  g_PendingActivationList.Clear();
  EXPECT_TRUE(Visit(&self, &other, 1, &n).empty());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(WithCollect_Count(), 0);
  coin->objectIndex = 2;
}

TEST_F(With, InstanceIdsAndSnapshots) {
  AddObject(0, "obj");
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  EXPECT_EQ(Visit(&self, &other, b->id), std::vector<CInstance*>{b});
  b->deactivated = 1;
  EXPECT_TRUE(Visit(&self, &other, b->id).empty());
  EXPECT_TRUE(Visit(&self, &other, 123456).empty());
  b->deactivated = 0;

  // The body marks the instance that comes next: it is still visited.
  std::vector<CInstance*> seen;
  WithIterator it;
  self = nullptr;
  ASSERT_EQ(WithIterator_Begin(&it, &self, &other, 0), 2);
  do {
    seen.push_back(self);
    Instance_SetMarked(a);
  } while (WithIterator_Next(&it, &self));
  EXPECT_FALSE(WithIterator_Next(&it, &self));  // stays at the end
  WithIterator_End(&it, &self, &other);
  EXPECT_EQ(seen, (std::vector<CInstance*>{b, a}));
}

TEST_F(With, NestedStatementsRestoreTheOuterPass) {
  AddObject(0, "obj_a");
  AddObject(1, "obj_b");
  CInstance* a1 = Spawn(0);
  CInstance* a2 = Spawn(0);
  CInstance* b1 = Spawn(1);
  CInstance* caller = b1;
  CInstance* self = caller;
  CInstance* other = nullptr;
  std::vector<std::pair<CInstance*, CInstance*>> pairs;
  WithIterator outer;
  if (WithIterator_Begin(&outer, &self, &other, 0) > 0) {
    do {
      CInstance* outerSelf = self;
      WithIterator inner;
      if (WithIterator_Begin(&inner, &self, &other, 1) > 0) {
        do pairs.push_back({self, other});
        while (WithIterator_Next(&inner, &self));
      }
      WithIterator_End(&inner, &self, &other);
      EXPECT_EQ(self, outerSelf);
      EXPECT_EQ(other, caller);
    } while (WithIterator_Next(&outer, &self));
  }
  WithIterator_End(&outer, &self, &other);
  EXPECT_EQ(self, caller);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(pairs, (std::vector<std::pair<CInstance*, CInstance*>>{{b1, a2}, {b1, a1}}));
}

TEST_F(With, ClearingTheCollectListFreesEveryNode) {
  AddObject(0, "obj");
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  CInstance* c = Spawn(0);
  WithCollect_Add(a);
  WithCollect_Add(b);
  WithCollect_Add(c);
  EXPECT_EQ(WithCollect_Count(), 3);
  EXPECT_TRUE(WithCollect_AddCheck(b));  // moved to the end
  WithCollect_Clear();
  EXPECT_EQ(WithCollect_Count(), 0);
  for (CInstance* i : {a, b, c}) EXPECT_EQ(i->withCollectLink.owner, nullptr);
  EXPECT_FALSE(WithCollect_AddCheck(b));
  WithCollect_Clear();
}

// The instances of some objects among with (all)'s: the same ones in the same order, whatever is out of play
// or waiting to change object; a room with none of them is not walked.
TEST_F(With, AmongKeepsTheInstancesAndOrderOfAll) {
  for (int o = 0; o < 4; ++o) AddObject(o, "obj");
  g_CoreServices.room.firstActive = CountedFirst;
  std::vector<CInstance*> made;
  for (int k = 0; k < 200; ++k) made.push_back(Spawn(k % 4));
  CInstance* self = made[7];
  CInstance* other = nullptr;
  struct Case {
    const char* what;
    std::vector<int32_t> objects;
    void (*change)(std::vector<CInstance*>& made);
  };
  const Case cases[] = {
      {"one object", {2}, [](std::vector<CInstance*>&) {}},
      {"two objects", {1, 3}, [](std::vector<CInstance*>&) {}},
      {"out of play", {1, 3},
       [](std::vector<CInstance*>& m) {
         Instance_SetMarked(m[1]);
         m[7]->deactivated = 1;
         Instance_SetMarked(m[199]);
       }},
      {"changed in and out this step", {1},
       [](std::vector<CInstance*>& m) {
         m[8]->objectIndex = 1;  // from object 0, still on its lists
         m[9]->objectIndex = 2;  // from object 1
         g_ObjectChangeList.Add(m[8]);
         g_ObjectChangeList.Add(m[9]);
       }},
      {"the only one changed in", {3},
       [](std::vector<CInstance*>& m) {
         for (CInstance* i : m)
           if (i->objectIndex == 3) Instance_SetMarked(i);
         m[20]->objectIndex = 3;
         g_ObjectChangeList.Add(m[20]);
       }},
      {"only the last of its list in play", {2},
       [](std::vector<CInstance*>& m) {
         for (CInstance* i : m)
           if (i->objectIndex == 2 && i != m[198]) i->deactivated = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(made);
    std::vector<CInstance*> expected = AllOf(&self, &other, c.objects);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(VisitAmong(&self, &other, c.objects), expected);
    EXPECT_EQ(self, made[7]);
    EXPECT_EQ(other, nullptr);
  }
  g_ObjectChangeList.Clear();

  // None of them in play, or none asked for: nothing visited and the room not walked.
  for (CInstance* i : made)
    if (i->objectIndex == 2) i->deactivated = 1;
  for (const std::vector<int32_t>& objects : {std::vector<int32_t>{2}, std::vector<int32_t>{}}) {
    Walks() = 0;
    int32_t count = int32_t(objects.size());
    WithIterator it;
    EXPECT_EQ(WithIterator_BeginAmong(&it, &self, &other, objects.data(), count), 0);
    WithIterator_End(&it, &self, &other);
    EXPECT_EQ(Walks(), 0);
    EXPECT_EQ(self, made[7]);
  }
  // One waiting to be activated into play makes the room walked again.
  made[2]->deactivated = 0;
  Object_Find(2)->instances.Remove(made[2]);
  g_PendingActivationList.Add(made[2]);
  EXPECT_EQ(VisitAmong(&self, &other, {2}), std::vector<CInstance*>{made[2]});
  g_PendingActivationList.Clear();
}

// Game code's with runs its body for the instances the iteration would visit, with the same self and other,
// also when a body nests another with; self and other are the caller's afterwards, and a body returning
// false ends the pass.
TEST_F(With, GameCodePassesMatchTheIteration) {
  AddObject(0, "obj");
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(0);
  for (int32_t target : {int32_t(TARGET_SELF), int32_t(TARGET_OTHER), int32_t(TARGET_UNSCOPED), b->id,
                         int32_t(TARGET_NOONE), 0, int32_t(TARGET_ALL)}) {
    SCOPED_TRACE(target);
    CInstance* self = a;
    CInstance* other = b;
    std::vector<CInstance*> others;
    std::vector<CInstance*> expected = Visit(&self, &other, target, nullptr, &others);
    std::vector<CInstance*> seen, seenOthers;
    std::vector<std::pair<CInstance*, CInstance*>> nested;
    Game_With(self, other, target, [&] {
      seen.push_back(self);
      seenOthers.push_back(other);
      CInstance* bodySelf = self;
      CInstance* bodyOther = other;
      Game_With(self, other, TARGET_OTHER, [&] { nested.push_back({self, other}); });
      EXPECT_EQ(self, bodySelf);
      EXPECT_EQ(other, bodyOther);
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seenOthers, others);
    ASSERT_EQ(nested.size(), seen.size());
    for (size_t i = 0; i < nested.size(); ++i)
      EXPECT_EQ(nested[i], std::make_pair(seenOthers[i], seen[i]));
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, b);

    int runs = 0;
    Game_With(self, other, target, [&] { return ++runs < 0; });
    EXPECT_EQ(runs, expected.empty() ? 0 : 1);
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, b);
  }
}
