// Re-filing instances whose depth changed: the one-walk merge against filing them one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runner/room/Room_Main.h"
#include "tests/runner/room/RoomTestSupport.h"

namespace {

// Builds rooms with random depths and compares CRoom_RefileByDepth, which takes a whole list of
// changed instances at once, with a plain model that moves them one by one. FiledOneByOne is that
// model, and Active reads the room's real order for comparison. The model reads each instance's
// filedDepth, so it has to run before the refile it predicts. Two random tests cover ties,
// repeats, deactivated instances and NaN, and two small ones pin down an empty list and an
// instance that is in no list.
class RoomDepthTest : public roomtest::RoomFixture {
 protected:
  std::vector<CInstance*> Active() const {
    // The walk stops one entry past activeCount, so a looped or overlong list gives a failed
    // comparison instead of a hang.
    std::vector<CInstance*> out;
    for (CInstance* i = room->activeHead; i && out.size() <= size_t(room->activeCount); i = i->nextActive)
      out.push_back(i);
    return out;
  }

  // The order filing one instance at a time gives: every listed, active instance leaves the
  // list, then each in list order goes after the last instance whose filed depth is not greater.
  static std::vector<CInstance*> FiledOneByOne(std::vector<CInstance*> list, const std::vector<CInstance*>& changes) {
    std::unordered_map<const CInstance*, float> filed;
    // The list is ordered by the depth each instance was last filed at; depth itself may already
    // hold a new value.
    for (CInstance* i : list) filed[i] = i->filedDepth;
    std::unordered_set<CInstance*> seen;
    std::vector<CInstance*> moving;
    // Only the first listing of an instance sets its turn, and a deactivated one stays out of the
    // active list.
    for (CInstance* c : changes)
      if (!c->deactivated && seen.insert(c).second) moving.push_back(c);
    std::erase_if(list, [&](CInstance* i) { return seen.count(i) != 0; });
    for (CInstance* m : moving) {
      size_t at = 0;
      // Searching from the back puts an instance after its equals: depth 3 into 1, 3, 3, 5 gives
      // at = 3. With no match, at stays 0, the front. The negated test also accepts NaN on either
      // side, because comparing with NaN is false.
      for (size_t k = list.size(); k-- > 0;)
        if (!(filed[list[k]] > m->depth)) {
          at = k + 1;
          break;
        }
      list.insert(list.begin() + std::ptrdiff_t(at), m);
      // Later movers must compare against the new depth of this one.
      filed[m] = m->depth;
    }
    return list;
  }

  void CheckAgainstOneByOne(std::mt19937& rng, int instances, int changes, bool withNaN) {
    ObjectRecord* o = AddObject(-1);
    std::uniform_int_distribution<int> depth(0, 9), pick(0, instances - 1), coin(0, 9);
    std::vector<CInstance*> all;
    for (int k = 0; k < instances; ++k) all.push_back(CRoom_AddInstanceAtDepth(room, 0, 0, depth(rng), o->index));
    for (CInstance* i : all) {
      // About one in ten is deactivated but can still be picked below, so the refile meets listed
      // instances it has to skip.
      if (coin(rng) == 0) {
        CRoom_UnlinkInstance(room, i);
        i->deactivated = 1;
        CRoom_AppendDeactivated(room, i);
      }
    }
    std::vector<CInstance*> listed;
    for (int k = 0; k < changes; ++k) {
      CInstance* i = all[size_t(pick(rng))];
      // Gives -1 to 8 in whole steps, sometimes plus 0.5, so changes tie with filed depths, fall
      // between them or go before them all.
      i->depth = float(depth(rng) - 1) + (coin(rng) == 0 ? 0.5f : 0.0f);
      listed.push_back(i);
    }
    if (withNaN) {
      all[0]->depth = std::numeric_limits<float>::quiet_NaN();
      listed.push_back(all[0]);
    }
    std::vector<CInstance*> expect = FiledOneByOne(Active(), listed);
    CRoom_RefileByDepth(room, listed.data(), int32_t(listed.size()));
    EXPECT_EQ(Active(), expect);
    EXPECT_EQ(room->activeCount, int32_t(expect.size()));
    // NaN has no place in a depth order, so those rounds check only sequence and count.
    if (!withNaN) { EXPECT_TRUE(CRoom_Validate(room)); }
    CRoom_DeleteAllInstances(room);
    CRoom_DeleteAllDeactivated(room);
  }
};

}  // namespace

TEST_F(RoomDepthTest, MergeMatchesFilingOneByOne) {
  std::mt19937 rng(1234);
  struct Case { int instances, changes; bool nan; };
  // Where changes outnumber instances, as in 2 with 3 or 300 with 600, some instance must be
  // listed twice.
  const Case cases[] = {{1, 1, false}, {2, 3, false}, {50, 10, false}, {300, 120, false}, {300, 600, false},
                        {40, 20, true}};
  for (const Case& c : cases) {
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(testing::Message() << c.instances << " instances, " << c.changes << " changes, round " << round);
      CheckAgainstOneByOne(rng, c.instances, c.changes, c.nan);
    }
  }
}

TEST_F(RoomDepthTest, CreatingDestroyingAndRefilingKeepTheOneByOneOrder) {
  // Each step creates an instance, destroys one or re-files a few, and compares the active list both ways
  // with the order of filing one at a time. NaN depths come and go in the last case.
  struct Case {
    int depths;      // depths drawn from 0 .. depths - 1 (few: many equal)
    int steps;
    int nanPercent;  // chance that a re-filed depth is NaN
  };
  const Case cases[] = {{1, 300, 0}, {3, 600, 0}, {40, 600, 0}, {4, 600, 5}};
  std::mt19937 rng(77);
  ObjectRecord* o = AddObject(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depths << " depths, NaN " << c.nanPercent << "%");
    std::uniform_int_distribution<int> depth(0, c.depths - 1), what(0, 9), percent(0, 99);
    std::vector<CInstance*> expect;
    for (int step = 0; step < c.steps && !HasFailure(); ++step) {
      int op = what(rng);
      if (op < 5 || expect.empty()) {
        CInstance* made = CRoom_AddInstanceAtDepth(room, 0, 0, depth(rng) - c.depths / 2, o->index);
        expect = FiledOneByOne(expect, {made});
      } else if (op < 7) {
        CInstance* gone = expect[std::uniform_int_distribution<size_t>(0, expect.size() - 1)(rng)];
        std::erase(expect, gone);
        CRoom_DeleteInstance(room, gone);
      } else {
        std::vector<CInstance*> listed;
        // op 7, 8 or 9 lists one, two or three instances, possibly the same one again; its last
        // depth then counts.
        for (int k = 0; k < 1 + op - 7; ++k) {
          CInstance* i = expect[std::uniform_int_distribution<size_t>(0, expect.size() - 1)(rng)];
          float d = float(depth(rng) - c.depths / 2) - (percent(rng) < 20 ? 0.5f : 0.0f);
          // Negative zero equals zero, so it must file as a tie.
          if (d == 0 && percent(rng) < 50) d = -0.0f;
          i->depth = percent(rng) < c.nanPercent ? std::numeric_limits<float>::quiet_NaN() : d;
          listed.push_back(i);
        }
        expect = FiledOneByOne(expect, listed);
        CRoom_RefileByDepth(room, listed.data(), int32_t(listed.size()));
      }
      ASSERT_EQ(Active(), expect) << "step " << step;
      // Walking from the tail checks the previousActive links, which the forward walk never reads.
      std::vector<CInstance*> backwards;
      for (CInstance* i = room->activeTail; i && backwards.size() <= expect.size(); i = i->previousActive)
        backwards.push_back(i);
      ASSERT_EQ(std::vector<CInstance*>(backwards.rbegin(), backwards.rend()), expect) << "step " << step;
    }
    CRoom_DeleteAllInstances(room);
  }
}

TEST_F(RoomDepthTest, NothingListedChangesNothing) {
  ObjectRecord* o = AddObject(-1);
  CInstance* a = CRoom_AddInstanceAtDepth(room, 0, 0, 3, o->index);
  CInstance* b = CRoom_AddInstanceAtDepth(room, 0, 0, 1, o->index);
  CRoom_RefileByDepth(room, nullptr, 0);
  EXPECT_EQ(Active(), (std::vector<CInstance*>{b, a}));
}

TEST_F(RoomDepthTest, AnInstanceInNeitherListIsFiledAndMovesAgainOnTheNextRefile) {
  ObjectRecord* o = AddObject(-1);
  CInstance* a = CRoom_AddInstanceAtDepth(room, 0, 0, 1, o->index);
  CInstance* b = CRoom_AddInstanceAtDepth(room, 0, 0, 2, o->index);
  CInstance* loose = CRoom_AddInstanceAtDepth(room, 0, 0, 3, o->index);
  // Unlinking leaves deactivated unset, so loose is in neither list yet still counts as active for
  // filing.
  CRoom_UnlinkInstance(room, loose);
  loose->depth = 0;
  // Listed twice, it must still be inserted and counted once.
  std::vector<CInstance*> listed{loose, loose};
  CRoom_RefileByDepth(room, listed.data(), int32_t(listed.size()));
  EXPECT_EQ(Active(), (std::vector<CInstance*>{loose, a, b}));
  loose->depth = 5;
  CRoom_RefileByDepth(room, &loose, 1);
  EXPECT_EQ(Active(), (std::vector<CInstance*>{a, b, loose}));
  EXPECT_EQ(room->activeCount, 3);
}
