// Instance records, object switches, the object table, pooled records, value cells and collection marks.
#include "ExecFixture.h"
#include "WalkedList.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <vector>

#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/Variable_Access.h"

using namespace exec_test;

namespace {
// The alarms are read by anyone but written only through SetAlarm (and the alarm stage).
template <class T>
concept AlarmsWritable = requires(T& i) { i.alarm[0] = 1; };
// Stops the build if outside code could assign to an alarm directly and so go round SetAlarm.
static_assert(!AlarmsWritable<CInstance>);

SpriteGeometry g_Sprites[8];
// A null result stands for a missing sprite: an index outside 0 to 7, or an entry with no frames.
const SpriteGeometry* SpriteData(int32_t i) { return i >= 0 && i < 8 && g_Sprites[i].frameCount ? &g_Sprites[i] : nullptr; }

// World fixture with a small sprite table behind the spriteData hook: sprite 3 has three frames,
// sprite 4 has five, and the rest count as missing.
class Instances : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    // The table is global, so entries changed by an earlier test have to be wiped first.
    for (auto& s : g_Sprites) s = SpriteGeometry{};
    g_Sprites[3] = SpriteGeometry{0, 0, 15, 15, 0, 0, 3, 1, false, false, 0, nullptr};
    g_Sprites[4] = SpriteGeometry{0, 0, 7, 7, 0, 0, 5, 1, false, false, 0, nullptr};
    g_CoreServices.gameData.spriteData = SpriteData;
  }
  void TearDown() override {
    // The hook is global too, and would otherwise stay set for tests that use another fixture.
    g_CoreServices.gameData.spriteData = nullptr;
    World::TearDown();
  }
};
}  // namespace

TEST_F(Instances, NewInstanceTakesItsObjectsDefaults) {
  CObject* o = AddObject(5, "obj_goomba");
  o->spriteIndex = 3;
  o->maskIndex = -1;
  o->depth = -10;
  // The visible flag is left out on purpose of the check below, which expects visible to be 0
  // while solid and persistent are 1.
  o->flags = OBJECT_SOLID | OBJECT_PERSISTENT;
  CInstance* i = Spawn(5, 12, 34);
  EXPECT_EQ(i->spriteIndex, 3);
  EXPECT_EQ(i->maskIndex, -1);
  EXPECT_EQ(i->depth, -10);
  EXPECT_EQ(i->solid, 1);
  EXPECT_EQ(i->visible, 0);
  EXPECT_EQ(i->persistent, 1);
  EXPECT_EQ(i->imageIndex, 0);
  EXPECT_EQ(i->gravityDirection, 270);
  for (int a = 0; a < 12; ++a) EXPECT_EQ(i->GetAlarm(a), -1);
  EXPECT_EQ(i->pathIndex, -1);
  EXPECT_EQ(i->pathScale, 1);
  EXPECT_EQ(i->timelineIndex, -1);
  EXPECT_EQ(i->timelineSpeed, 1);
  EXPECT_EQ(i->imageBlend, 0xFFFFFFu);
  EXPECT_EQ(i->layerId, -1);
  EXPECT_EQ(i->xStart, 12);
  EXPECT_EQ(i->yPrevious, 34);
  EXPECT_EQ(i->objectKind, OBJECT_KIND_INSTANCE);
  EXPECT_GE(i->tableIndex, 0);
  // The property map is made on the first write to a slot, so an instance without variables has
  // none.
  EXPECT_EQ(i->propertyMap, nullptr);
  SetSlot(i, 0, 1);
  EXPECT_NE(i->propertyMap, nullptr);
  EXPECT_EQ(o->instances.first->instance, i);
  EXPECT_EQ(CInstance_FindByIdFast(i->id), i);
  EXPECT_EQ(CInstance_FindByIdFast(-1), nullptr);
}

TEST_F(Instances, ObjectIndexMinusOneGivesZeroAndNoObject) {
  // Object 0 exists here so that an instance wrongly filed under it, because its objectIndex reads
  // 0, would be seen.
  AddObject(0, "obj_zero");
  CInstance i(0, 0, 100500, -1, true);
  EXPECT_EQ(i.objectIndex, 0);
  EXPECT_EQ(i.object, nullptr);
  EXPECT_EQ(Object_Find(0)->instances.first, nullptr);
}

TEST_F(Instances, SpriteSwitchResetsImageIndexOnlyPastTheFrames) {
  AddObject(0, "obj");
  CInstance* i = Spawn(0);
  i->imageIndex = 2.9f;
  // With three frames the valid range ends just below 3, so 2.9 is kept and 3.0 goes back to 0.
  i->SetSpriteIndex(3);
  EXPECT_FLOAT_EQ(i->imageIndex, 2.9f);
  i->imageIndex = 3.0f;
  // Setting the sprite it already has still runs the range check.
  i->SetSpriteIndex(3);
  EXPECT_EQ(i->imageIndex, 0);
  i->imageIndex = 1;
  i->SetSpriteIndex(7);  // missing sprite: no frames
  EXPECT_EQ(i->imageIndex, 0);
}

TEST_F(Instances, ChangeObjectTwiceKeepsTheFirstPreviousObject) {
  CObject* a = AddObject(1, "obj_a");
  CObject* b = AddObject(2, "obj_b");
  CObject* c = AddObject(3, "obj_c");
  c->spriteIndex = 4;
  CInstance* i = Spawn(1);
  i->ChangeObject(2);
  // No Relink has run in between, so the instance is still filed under a. If previousObject moved
  // on to b, Relink would look in the wrong lists and leave a stale node in a's.
  i->ChangeObject(3);
  EXPECT_EQ(i->previousObject, a);
  EXPECT_EQ(i->object, c);
  EXPECT_EQ(i->spriteIndex, 4);
  // Two changes before a Relink still give one entry in each pending list.
  EXPECT_EQ(g_ObjectChangeList.count, 1);
  EXPECT_EQ(g_DepthChangeList.count, 1);
  // Relink takes the instance out of the lists of previousObject, files it under the current
  // object and clears previousObject.
  i->Relink();
  EXPECT_EQ(a->instances.first, nullptr);
  EXPECT_EQ(b->instances.first, nullptr);
  ASSERT_NE(c->instances.first, nullptr);
  EXPECT_EQ(c->instances.first->instance, i);
  EXPECT_EQ(i->previousObject, nullptr);
}

TEST_F(Instances, DestructionLeavesEveryList) {
  CObject* parent = AddObject(1, "obj_p");
  CObject* child = AddObject(2, "obj_c", parent);
  // Made directly and not through Spawn, so the plain delete below has no room list to tidy first.
  CInstance* i = new CInstance(0, 0, 100700, 2, true);
  int32_t before = g_ObjectTable.count;
  // These lists hold bare pointers, so the destructor has to take the instance out or they would
  // point at freed memory.
  g_PendingActivationList.Add(i);
  g_ObjectChangeList.Add(i);
  delete i;
  EXPECT_EQ(child->instances.first, nullptr);
  // The recursive list of a parent also holds instances of its child objects, so it must be
  // emptied as well.
  EXPECT_EQ(parent->recursive.first, nullptr);
  EXPECT_EQ(g_PendingActivationList.count, 0);
  EXPECT_EQ(g_ObjectChangeList.count, 0);
  EXPECT_EQ(g_ObjectTable.count, before - 1);
}

TEST_F(Instances, PendingListsKnowTheirMembersThroughAddsRemovalsClearsAndDeletions) {
  AddObject(1, "obj_a");
  std::vector<CInstance*> all;
  for (int k = 0; k < 6; ++k) all.push_back(new CInstance(0, 0, 100800 + k, 1, true));
  InstanceArray* lists[] = {&g_ObjectChangeList, &g_PendingActivationList, &g_DepthChangeList};
  // The lists are shared globals and may still hold entries, while the model starts empty.
  for (InstanceArray* l : lists) l->Clear();
  std::vector<std::set<CInstance*>> model(3);
  // A fixed seed makes a failure come back at the same step.
  std::mt19937 rng(11);
  for (int step = 0; step < 400; ++step) {
    size_t l = rng() % 3;
    CInstance* i = all[rng() % all.size()];
    // Of the eight draws one clears, two remove and five add, so the lists are filled more often
    // than emptied. Removing an absent instance and adding a present one both occur and must
    // change nothing.
    switch (rng() % 8) {
      case 0: lists[l]->Clear(); model[l].clear(); break;
      case 1: case 2: lists[l]->Remove(i); model[l].erase(i); break;
      default: lists[l]->AddUnique(i); model[l].insert(i); break;
    }
    for (size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(lists[k]->count, int32_t(model[k].size())) << step;
      // All three lists are checked after a change to one, so a membership record that leaks from
      // one list to another is caught.
      for (CInstance* j : all) ASSERT_EQ(lists[k]->Contains(j), model[k].count(j) == 1) << step;
    }
  }
  for (CInstance* i : all) {
    // Each instance is in all three lists when it is deleted, so its destructor has to clear three
    // memberships.
    for (InstanceArray* l : lists) l->AddUnique(i);
    delete i;
  }
  for (InstanceArray* l : lists) EXPECT_EQ(l->count, 0);
}

namespace {
// The object instance lists as plain sequences: a filing appends, a removal takes the first match.
using ListModel = std::map<const ObjectInstanceList*, std::vector<CInstance*>>;

// One filing appends to the object's own list, and to the recursive list of that object and of
// each ancestor.
void ModelFile(ListModel& m, CObject* o, CInstance* i) {
  m[&o->instances].push_back(i);
  for (CObject* a = o; a; a = a->parent) m[&a->recursive].push_back(i);
}

// Takes out one entry only, the oldest, and does nothing if there is none; an instance filed twice
// stays listed once.
void ModelDropFirst(std::vector<CInstance*>& v, CInstance* i) {
  auto at = std::find(v.begin(), v.end(), i);
  if (at != v.end()) v.erase(at);
}

void ModelUnfile(ListModel& m, CObject* o, CInstance* i) {
  ModelDropFirst(m[&o->instances], i);
  for (CObject* a = o; a; a = a->parent) ModelDropFirst(m[&a->recursive], i);
}

// Counts the entries of an instance over all lists of the model, repeated filings included.
size_t Filings(ListModel& m, CInstance* i) {
  size_t n = 0;
  for (auto& [list, v] : m) n += size_t(std::count(v.begin(), v.end(), i));
  return n;
}
// Number of list entries one filing makes: one in the object's own list plus one recursive entry
// for each object up the parent chain. For obj_leaf, under obj_mid and obj_top, that is 1 + 3 = 4.
size_t Filings(const CObject* o) {
  size_t n = 1;
  for (; o; o = o->parent) ++n;
  return n;
}

}  // namespace

// Drives random filings, removals, object changes, deletions and clears through the real lists and
// the model side by side, and compares both lists of each object after a step.
TEST_F(Instances, ObjectListsStayTheSequencesAWalkGivesThroughFilingsChangesAndDeletions) {
  CObject* top = AddObject(1, "obj_top");
  CObject* mid = AddObject(2, "obj_mid", top);
  CObject* leaf = AddObject(3, "obj_leaf", mid);
  CObject* other = AddObject(4, "obj_other");
  CObject* objects[] = {top, mid, leaf, other};
  ListModel model;
  std::vector<CInstance*> live;
  std::mt19937 random(52);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  for (int step = 0; step < 600; ++step) {
    int what = int(pick(6));
    if (live.empty() || what == 0) {  // a new instance, filed at once
      CObject* o = objects[pick(4)];
      live.push_back(Spawn(o->index));
      ModelFile(model, o, live.back());
    } else if (what == 1) {  // filed once more (a deactivated instance relinked, then activated)
      CInstance* i = live[pick(live.size())];
      CObject_AddInstance(i->object, i);
      ModelFile(model, i->object, i);
    } else if (what == 2) {  // out of its object's lists (deactivated), or out of another's (nothing there)
      CInstance* i = live[pick(live.size())];
      // Two times in three this is the instance's own object, otherwise one of the four. For an
      // instance of obj_leaf it can be obj_mid, whose recursive list does hold it.
      CObject* o = pick(3) ? i->object : objects[pick(4)];
      CObject_RemoveInstance(o, i);
      ModelUnfile(model, o, i);
    } else if (what == 3) {  // a change of object, settled
      CInstance* i = live[pick(live.size())];
      // Kept before the change, since the model has to take the instance out of the old object's
      // lists.
      CObject* was = i->object;
      i->ChangeObject(objects[pick(4)]->index);
      i->Relink();
      ModelUnfile(model, was, i);
      // Removed and then appended, so even a change to the same object moves the instance to the
      // end of the lists.
      ModelFile(model, i->object, i);
      // Relink was called directly here, so the pending entries are dropped by hand before the
      // next step.
      g_ObjectChangeList.Clear();
      g_DepthChangeList.Clear();
    } else if (what == 4) {  // deleted, in the middle of its lists
      size_t k = pick(live.size());
      CInstance* i = live[k];
      // Deletion is tried only when the instance has exactly the entries of one filing. The same
      // test passes over instances that were taken out of their lists.
      if (Filings(model, i) != Filings(i->object)) continue;  // a node filed twice would outlive it
      ModelUnfile(model, i->object, i);
      // The neighbours in the active chain, the room list and the id map also point at the
      // instance, so all of them have to let go before the delete.
      if (i->previousActive) i->previousActive->nextActive = i->nextActive;
      if (i->nextActive) i->nextActive->previousActive = i->previousActive;
      RoomList().erase(std::find(RoomList().begin(), RoomList().end(), i));
      InstanceIdMap_Remove(i->id);
      delete i;
      live.erase(live.begin() + long(k));
    } else if (pick(20) == 0) {  // every list of one object emptied
      // Only this object's two lists are emptied; recursive lists of its ancestors keep their
      // entries, in the model as well.
      CObject* o = objects[pick(4)];
      o->instances.Clear();
      o->recursive.Clear();
      model[&o->instances].clear();
      model[&o->recursive].clear();
    }
    for (CObject* o : objects) {
      // Comparing sequences and not just counts also catches a node that was put back in the wrong
      // place.
      ASSERT_EQ(WalkedList(o->instances), model[&o->instances]) << "step " << step << " " << o->name;
      ASSERT_EQ(WalkedList(o->recursive), model[&o->recursive]) << "step " << step << " " << o->name;
    }
  }
}

TEST_F(Instances, LookupsByIdFindTheFirstInstanceFiledUnderItThroughAddsAndRemovals) {
  AddObject(0, "obj");
  // Ids from a small range share often; a wide one makes the index grow and close gaps.
  for (int32_t range : {7, 5000}) {
    // The id map holds bare pointers. Ownership stays in this vector, so instances taken out of
    // the map remain valid to the end of the round.
    std::vector<std::unique_ptr<CInstance>> made;
    std::vector<CInstance*> filed;  // in filing order
    // Seeded with the range, so each of the two rounds repeats its own sequence.
    std::mt19937 random{uint32_t(range)};
    for (int step = 0; step < 4000; ++step) {
      uint32_t what = random() % 4;
      if (filed.empty() || what < 2) {
        made.push_back(std::make_unique<CInstance>(0, 0, 100000 + int32_t(random() % uint32_t(range)), 0, false));
        filed.push_back(made.back().get());
        InstanceIdMap_Add(filed.back());
      } else if (what == 2) {  // the first node under an id
        // Picks an id known to be filed, so the removal must succeed; the oldest instance under
        // that id is the one to go.
        int32_t id = filed[random() % filed.size()]->id;
        EXPECT_TRUE(InstanceIdMap_Remove(id));
        filed.erase(std::find_if(filed.begin(), filed.end(), [id](CInstance* i) { return i->id == id; }));
      } else {  // one instance's own node, wherever it is under its id
        size_t k = random() % filed.size();
        // This removal goes by instance, so it may take a later one under a shared id and must
        // leave the first still found.
        EXPECT_TRUE(InstanceIdMap_RemoveInstance(filed[k]));
        filed.erase(filed.begin() + long(k));
      }
      for (int32_t probe = 0; probe < 8; ++probe) {
        // Probes are drawn from the whole range, so they also ask for ids that are not filed,
        // which must give null.
        int32_t id = 100000 + int32_t(random() % uint32_t(range));
        auto first = std::find_if(filed.begin(), filed.end(), [id](CInstance* i) { return i->id == id; });
        ASSERT_EQ(CInstance_FindByIdFast(id), first == filed.end() ? nullptr : *first) << "step " << step << " id " << id;
      }
    }
    // The instances are about to be destroyed with their vector, so the map must not keep pointers
    // to them.
    for (CInstance* i : filed) InstanceIdMap_RemoveInstance(i);
    EXPECT_EQ(InstanceIdMap_Count(), 0);
    EXPECT_EQ(CInstance_FindByIdFast(100000), nullptr);
  }
}

// Fills the map with 9400 instances and then only removes, checking after each removal that
// closing the gap lost no other id.
TEST_F(Instances, LookupsByIdHoldWhileRunsOfSequentialAndSharedIdsLeaveInRandomOrder) {
  AddObject(0, "obj");
  // Ids made in sequence, every fifth one filed three times, and a block of ids far above them.
  std::vector<std::unique_ptr<CInstance>> made;
  std::map<int32_t, std::vector<CInstance*>> model;  // id -> its instances in filing order
  auto file = [&](int32_t id) {
    made.push_back(std::make_unique<CInstance>(0, 0, id, 0, false));
    InstanceIdMap_Add(made.back().get());
    model[id].push_back(made.back().get());
  };
  // The 6000 ids give 8400 instances: 1200 ids are multiples of five and are filed three times
  // each.
  for (int32_t id = 100000; id < 106000; ++id)
    for (int copies = id % 5 == 0 ? 3 : 1; copies > 0; --copies) file(id);
  for (int32_t id = 900000; id < 901000; ++id) file(id);
  auto expectFound = [&](int32_t id) {
    // The oldest instance still filed under the id, or null when the id has none left.
    auto it = model.find(id);
    return it == model.end() ? nullptr : it->second.front();
  };
  std::vector<CInstance*> order;
  for (auto& m : made) order.push_back(m.get());
  std::mt19937 random{44};
  std::shuffle(order.begin(), order.end(), random);
  for (size_t n = 0; n < order.size(); ++n) {
    CInstance* gone = order[n];
    ASSERT_TRUE(InstanceIdMap_RemoveInstance(gone));
    std::vector<CInstance*>& under = model[gone->id];
    // Erasing keeps the order of the others, so the front is still the oldest one left.
    under.erase(std::find(under.begin(), under.end(), gone));
    // An id without instances leaves the model, so calling front() on the remaining lists is
    // valid.
    if (under.empty()) model.erase(gone->id);
    ASSERT_EQ(CInstance_FindByIdFast(gone->id), expectFound(gone->id)) << "removal " << n;
    for (int probe = 0; probe < 4; ++probe) {
      // Odd probes ask in the low block of ids and even ones in the high block; ids already
      // removed may come up and must give null.
      int32_t id = probe % 2 ? 100000 + int32_t(random() % 6000) : 900000 + int32_t(random() % 1000);
      ASSERT_EQ(CInstance_FindByIdFast(id), expectFound(id)) << "removal " << n << " id " << id;
    }
    // Sweeps all remaining ids at n = 0, 1000 and so on up to 9000; the four random probes cover
    // the steps in between.
    if (n % 1000 == 0) {
      for (auto& [id, under] : model) ASSERT_EQ(CInstance_FindByIdFast(id), under.front()) << "removal " << n;
    }
  }
  EXPECT_EQ(InstanceIdMap_Count(), 0);
  EXPECT_EQ(CInstance_FindByIdFast(100000), nullptr);
}

TEST(ObjectTable, GrowsByHalfAndReusesTheLowestFreedEntry) {
  std::vector<QbObjectBase*> made;
  // Fills the table to the brim so that the next allocation has to grow it. The capacity test lets
  // the loop start on a table that has no storage yet.
  while (g_ObjectTable.count < g_ObjectTable.capacity || g_ObjectTable.capacity == 0) {
    made.push_back(QbObjectBase_Alloc(0, VALUE_UNSET, false));
  }
  int32_t cap = g_ObjectTable.capacity;
  QbObjectBase* extra = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  // A full table of 100 entries would grow to 150, with the new object at index 100, the first one
  // past the old end.
  EXPECT_EQ(g_ObjectTable.capacity, cap * 3 / 2);
  EXPECT_EQ(extra->tableIndex, cap);
  QbObjectBase* victim = made[made.size() / 2];
  int32_t slot = victim->tableIndex;
  // The record goes to a free list and is not released, which is why its tableIndex can still be
  // read on the next line.
  QbObjectBase::Free(victim);
  EXPECT_EQ(victim->tableIndex, -1);
  QbObjectBase* again = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  EXPECT_EQ(again, victim);  // the record came back from the free list
  // The freed entry is the only gap below the end, so it must be taken before any entry further
  // up.
  EXPECT_EQ(again->tableIndex, slot);
  // made still holds victim, which is now the same record as again, so each record is freed once.
  for (QbObjectBase* o : made) QbObjectBase::Free(o);
  QbObjectBase::Free(extra);
  QbObjectBase_DeletePooled();
  EXPECT_EQ(QbObjectBase_PooledCount(), 0);
}

TEST(ObjectPool, AllocatedSlotArraysStartUnsetAndGrowOnReuse) {
  QbObjectBase* o = QbObjectBase_Alloc(2, VALUE_UNSET, true);
  ASSERT_NE(o->slots, nullptr);
  EXPECT_EQ(o->slots[1].Kind(), VALUE_UNSET);
  // Leaves a counted string in a slot, so Free has contents to release before the record is
  // pooled.
  RValue::SetString(&o->slots[0], "held");
  QbObjectBase::Free(o);
  EXPECT_EQ(o->slots, nullptr);  // contents released
  // The pooled record was made for two slots and is now asked for four, so its slot array has to
  // be made anew with all four unset.
  QbObjectBase* p = QbObjectBase_Alloc(4, VALUE_UNSET, true);
  EXPECT_EQ(p, o);
  EXPECT_EQ(p->slotCapacity, 4);
  EXPECT_EQ(p->objectKind, OBJECT_KIND_PLAIN);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->slots[i].Kind(), VALUE_UNSET);
  QbObjectBase::Free(p);
  QbObjectBase_DeletePooled();
}

TEST(ObjectPool, DisposeRunsOnceForPlainObjects) {
  // Static, because the hook below captures nothing and can only reach variables that outlive the
  // call.
  static int calls = 0;
  static QbObjectBase* seen = nullptr;
  g_CoreServices.disposeHook = [](QbObjectBase* o) { ++calls; seen = o; return true; };
  QbObjectBase* o = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  QbObjectBase::Free(o);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, o);
  // With this switch on, Free skips the dispose hook, so the count stays at 1.
  g_GCNoDispose = true;
  QbObjectBase* p = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  QbObjectBase::Free(p);
  EXPECT_EQ(calls, 1);
  g_GCNoDispose = false;
  // The hook is global and is removed before the pooled records are deleted.
  g_CoreServices.disposeHook = nullptr;
  QbObjectBase_DeletePooled();
}

TEST(ValueCells, CellsComeFromBlocksAndGoBack) {
  // Other code may hold cells already, so the counts are compared with this starting value.
  int32_t used = ValueCell_InUse();
  RValue* a = ValueCell_Alloc();
  RValue* b = ValueCell_Alloc();
  EXPECT_EQ(ValueCell_InUse(), used + 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  ValueCell_Free(b);
  // The cell freed last is handed out first.
  EXPECT_EQ(ValueCell_Alloc(), b);
  RValue outside;
  ValueCell_Free(&outside);  // from no block: left alone
  ValueCell_Free(a);
  ValueCell_Free(b);
  EXPECT_EQ(ValueCell_InUse(), used);
}

TEST(Marks, EachObjectIsMarkedOncePerPassAndCyclesEnd) {
  QbObjectBase* a = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  QbObjectBase* b = QbObjectBase_Alloc(0, VALUE_UNSET, false);
  RValue* ab = a->GetSlot(0);
  // The links are written straight into the slots, making a cycle of a to b and back to a.
  ab->obj = b;
  ab->kind = VALUE_OBJECT;
  RValue* ba = b->GetSlot(0);
  ba->obj = a;
  ba->kind = VALUE_OBJECT;
  int32_t n = g_ObjectTable.capacity;
  // One bit for each table entry, rounded up to whole words: 33 entries need two.
  std::vector<uint32_t> bitmap(size_t((n + 31) / 32), 0);
  // A new epoch makes marks from earlier passes stale. Without it, objects marked before would be
  // taken as done and not counted.
  ++g_GCEpoch;
  uint32_t before = g_GCMarkedCount;
  GC_MarkObject(a, bitmap.data(), n);
  GC_MarkObject(a, bitmap.data(), n);
  // The two calls add 2 in all: a and b once each, with nothing added by the cycle or by the
  // second call.
  EXPECT_EQ(g_GCMarkedCount, before + 2);
  // The table index picks the bit: index 37 is bit 5 of word 1.
  EXPECT_TRUE(bitmap[size_t(b->tableIndex / 32)] & (1u << (b->tableIndex % 32)));
  EXPECT_TRUE(bitmap[size_t(a->tableIndex / 32)] & (1u << (a->tableIndex % 32)));
  QbObjectBase::Free(a);
  QbObjectBase::Free(b);
  QbObjectBase_DeletePooled();
}

TEST(Marks, LongChainsAreMarkedWithoutDeepRecursion) {
  // A chain through prototypes and through property values, as a script-built list makes.
  constexpr int kLength = 200000;
  std::vector<QbObjectBase*> chain;
  chain.reserve(kLength);
  for (int i = 0; i < kLength; ++i) chain.push_back(QbObjectBase_Alloc(0, VALUE_UNSET, false));
  for (int i = 0; i + 1 < kLength; ++i) {
    // Links alternate, so both ways of reaching an object have to be followed without a nested
    // call for each step; 200000 nested calls could overrun the native stack.
    if (i % 2) {
      chain[size_t(i)]->prototype = chain[size_t(i) + 1];
    } else {
      RValue* next = chain[size_t(i)]->GetSlot(0);
      next->obj = chain[size_t(i) + 1];
      next->kind = VALUE_OBJECT;
    }
  }
  // Read after the allocations, since they may have grown the table and the bitmap has to cover
  // the last index.
  int32_t n = g_ObjectTable.capacity;
  std::vector<uint32_t> bitmap(size_t((n + 31) / 32), 0);
  ++g_GCEpoch;
  uint32_t before = g_GCMarkedCount;
  GC_MarkObject(chain[0], bitmap.data(), n);
  EXPECT_EQ(g_GCMarkedCount, before + uint32_t(kLength));
  QbObjectBase* last = chain.back();
  EXPECT_TRUE(bitmap[size_t(last->tableIndex / 32)] & (1u << (last->tableIndex % 32)));
  for (QbObjectBase* o : chain) QbObjectBase::Free(o);
  QbObjectBase_DeletePooled();
}

TEST(ContextStack, OnlyUsedByTheScriptModel) {
  // A pop on an empty stack is allowed and does nothing.
  ContextStack_Pop();
  EXPECT_EQ(ContextStack_Top(), nullptr);
  QbObjectBase o(0, VALUE_UNSET);
  // Outside script model mode a push is ignored, so the depth stays 0.
  ContextStack_Push(&o);
  EXPECT_EQ(ContextStack_Depth(), 0);
  g_ScriptModelMode = true;
  ContextStack_Push(&o);
  ContextStack_Push(&o);
  EXPECT_EQ(ContextStack_Top(), &o);
  ContextStack_Pop();
  ContextStack_Pop();
  // The third pop has no push to match and must not take the depth below 0.
  ContextStack_Pop();
  EXPECT_EQ(ContextStack_Depth(), 0);
  // The mode is global and would change how later tests run.
  g_ScriptModelMode = false;
}

TEST(ObjectBase, PropertiesOfNonExtensibleObjectsAreIgnoredAndCopiesShareStrings) {
  QbObjectBase o(0, VALUE_UNSET);
  RValue s = RValue_Undefined();
  RValue::SetString(&s, "shared");
  o.AddValue("name", &s, 5);
  // One reference belongs to s and one to the property of o; the copy below shares the same string
  // and adds a third.
  EXPECT_EQ(s.str->refCount, 2);
  QbObjectBase copy(0, VALUE_UNSET);
  copy.CopyProperties(&o);
  EXPECT_EQ(s.str->refCount, 3);
  RValue* cell = copy.FindCell("name");
  ASSERT_NE(cell, nullptr);
  EXPECT_STREQ(RValue_GetText(cell), "shared");
  // The property flags given to AddValue are carried over along with the value.
  EXPECT_EQ(cell->flags, 5u);
  // Clearing the flags makes the object non-extensible, so the following add is dropped without an
  // error.
  o.flags = 0;
  o.AddReal("blocked", 3, 7);
  EXPECT_FALSE(o.HasOwnProperty("blocked"));
  o.FreeContents();
  // Only the reference of o is given back; s and the copy still hold theirs.
  EXPECT_EQ(s.str->refCount, 2);
  RValue_Clear(&s);
}

TEST(ObjectBase, CellMadeByAReadIsNotAnOwnPropertyUntilSet) {
  QbObjectBase o(0, VALUE_UNSET);
  // Asking for a cell creates it unset, and an unset cell does not count as an own property.
  RValue* cell = o.FindOrAddCell("onlyRead");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Kind(), uint32_t(VALUE_UNSET));
  EXPECT_FALSE(o.HasOwnProperty("onlyRead"));
  *cell = RValue_Real(4);
  EXPECT_TRUE(o.HasOwnProperty("onlyRead"));
  EXPECT_FALSE(o.HasOwnProperty("neverSeen"));
  o.FreeContents();
}

TEST(InstanceIdMap, DeleteAllEmptiesTheMap) {
  int32_t before = InstanceIdMap_Count();
  // Object index -1 keeps these instances out of any object's lists, so only the id map has to be
  // emptied here.
  for (int32_t id = 300000; id < 300003; ++id) InstanceIdMap_Add(new CInstance(0, 0, id, -1, false));
  EXPECT_EQ(InstanceIdMap_Count(), before + 3);
  EXPECT_NE(CInstance_FindByIdFast(300001), nullptr);
  CInstance_DeleteAll();
  // The count goes to zero and not back to before, so entries made earlier are gone too.
  EXPECT_EQ(InstanceIdMap_Count(), 0);
  EXPECT_EQ(CInstance_FindByIdFast(300001), nullptr);
}

TEST(ObjectBase, TraceSwitchRecordsTheCreationStack) {
  g_CoreServices.captureNativeTrace = [] { return String_Duplicate("2: caller - 0x1\r\n"); };
  // The switch is read while the object is constructed, so it is on for traced and off again for
  // plain.
  g_VMTraceSwitch = true;
  QbObjectBase traced(0, VALUE_UNSET);
  g_VMTraceSwitch = false;
  QbObjectBase plain(0, VALUE_UNSET);
  // The hook was still set when plain was made, so its null trace comes from the switch and not
  // from an absent hook.
  g_CoreServices.captureNativeTrace = nullptr;
  ASSERT_NE(traced.creationTrace, nullptr);
  EXPECT_STREQ(traced.creationTrace, "2: caller - 0x1\r\n");
  // No script is running at this point, so the script part of the trace is an empty text and not
  // null.
  EXPECT_STREQ(traced.creationScript, "");
  EXPECT_EQ(plain.creationTrace, nullptr);
}

TEST(ObjectBase, SlotIdsPastASlotArrayLiveInThePropertyMap) {
  Variable_InitNameTables(1, 3);
  // Registers names for slots 0 to 2, so a name that was not registered has to get an id beyond
  // the two slots of the object below.
  for (int32_t s = 0; s < 3; ++s) Variable_RegisterName(("game_var_" + std::to_string(s)).c_str(), TARGET_SELF, s);
  QbObjectBase* o = QbObjectBase_Alloc(2, VALUE_UNSET, true);
  o->AddReal("a_name_no_game_variable_has", 4, 7);
  int32_t slot = Variable_FindSlot(o, "a_name_no_game_variable_has");
  ASSERT_GE(slot, 2);
  // The array has only slots 0 and 1, so the added property makes a map beside it; slot 1 is still
  // read from the array.
  EXPECT_NE(o->propertyMap, nullptr);
  EXPECT_EQ(o->GetSlot(slot)->real, 4);
  EXPECT_EQ(o->GetSlot(1), &o->slots[1]);
  QbObjectBase::Free(o);
  QbObjectBase_DeletePooled();
}

// Cell takes its short way only to a property standing at its home entry; ids that share home entries, an
// id asked for where no entry stands (0 has an empty entry's key), and additions that move entries and grow
// the map must all give the id's own cell.
TEST(ObjectBase, CellGivesEachIdItsOwnCellWhereverTheMapPutsIt) {
  // Eight of these ids are multiples of 8 and so agree in their low three bits, which crowds them
  // together in a small map.
  const int32_t ids[] = {2, 0, 8, 16, 1, 9, 17, 32, 24, 40, 64, 3, 11, 48, 5, 13};
  QbObjectBase o(0, VALUE_UNSET);
  std::vector<RValue*> cells;
  for (size_t n = 0; n < std::size(ids); ++n) {
    SCOPED_TRACE(ids[n]);
    RValue* made = o.Cell(ids[n]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), uint32_t(VALUE_UNSET));  // a new cell, not another id's
    *made = RValue_Real(ids[n]);
    cells.push_back(made);
    // Each addition is followed by a check of all ids so far. The saved pointers must stay valid
    // when the map moves its entries or grows.
    for (size_t k = 0; k <= n; ++k) {
      ASSERT_EQ(o.Cell(ids[k]), cells[k]);
      ASSERT_EQ(o.GetSlot(ids[k]), cells[k]);
      ASSERT_EQ(cells[k]->real, ids[k]);
    }
  }
  // The count equals the number of ids, so the repeated lookups added no entries of their own.
  EXPECT_EQ(o.propertyMap->count, int32_t(std::size(ids)));
  EXPECT_GT(o.propertyMap->capacity, 8);
  o.FreeContents();

  // With a slot array: its ids are its cells, the rest live in the map.
  QbObjectBase* withSlots = QbObjectBase_Alloc(4, VALUE_UNSET, true);
  EXPECT_EQ(withSlots->Cell(3), &withSlots->slots[3]);
  // Slot 4 is the first id past an array of four, so its cell comes from the map, and later calls
  // must give the same one.
  RValue* past = withSlots->Cell(4);
  EXPECT_NE(withSlots->propertyMap, nullptr);
  EXPECT_EQ(withSlots->Cell(4), past);
  EXPECT_EQ(withSlots->GetSlot(4), past);
  QbObjectBase::Free(withSlots);
  QbObjectBase_DeletePooled();
}

// A game variable holding a number is read in place as the copying read converts it; anything else, and the
// built-ins, are left to the copying read.
TEST_F(Instances, PeekedNumbersMatchTheCopyingRead) {
  AddObject(0, "obj");
  CInstance* i = Spawn(0);
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "3");
  struct Row {
    const char* what;
    RValue value;
    bool peeked;
  };
  const Row rows[] = {
      {"real", RValue_Real(2.5), true},          {"int32", RValue_Int32(-7), true},
      {"int64", RValue_Int64(int64_t(1) << 40), true}, {"bool", RValue_Bool(true), true},
      {"text", text, false},                      {"undefined", RValue_Undefined(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The row is const and the setter takes a plain pointer, so a copy is passed.
    RValue value = row.value;
    Variable_SetValue_Direct(i, VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &value);
    // None of the rows holds -999, so an output left unwritten would not match the copied value.
    double peeked = -999;
    ASSERT_EQ(Variable_PeekReal(i, VARIABLE_SLOT_BASE, &peeked), row.peeked);
    if (!row.peeked) continue;
    RValue copied = RValue_Undefined();
    Variable_GetValue_Direct(i, VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &copied);
    // The int64 row, 2 to the power 40, fits a double exactly, so comparing for equality is valid.
    EXPECT_EQ(peeked, RValue_ToReal(&copied));
  }
  double peeked = -999;
  EXPECT_FALSE(Variable_PeekReal(i, VARIABLE_SLOT_BASE + 1, &peeked));  // never set
  EXPECT_FALSE(Variable_PeekReal(i, 0, &peeked));                       // a built-in
  EXPECT_FALSE(Variable_PeekReal(nullptr, VARIABLE_SLOT_BASE, &peeked));
  // The three refused reads have to leave the output as it was.
  EXPECT_EQ(peeked, -999);
  RValue_Clear(&text);
}
