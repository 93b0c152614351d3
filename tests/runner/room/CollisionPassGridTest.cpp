// The collision-event pass takes its candidates from the instance grid: on random rooms it must perform the
// same events, in the same order, as the walk of every pair of the two lists, while its events move, make,
// grow, destroy and deactivate instances.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Instance_Grid.h"
#include "tests/runner/room/RoomTestSupport.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/Run_Room.h"

namespace {

using roomtest::RoomFixture;

struct RoomCase {
  const char* name;
  uint32_t seed;
  int instances;
  float extent;       // instances start in [0, extent) on both axes
  int actionPercent;  // of events that change the room
};

// What one run leaves: every event performed and every instance's place at the end.
struct Outcome {
  std::vector<std::string> events;
  std::vector<std::string> places;
  int actions = 0;
  int64_t gridQueries = 0;
};

// "" when both hold the same lines, else where they first differ.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    std::string x = k < a.size() ? a[k] : "(none)", y = k < b.size() ? b[k] : "(none)";
    if (x != y) return "line " + std::to_string(k) + ": " + x + " against " + y;
  }
  return "";
}

class CollisionPassGridTest : public RoomFixture {
 protected:
  std::vector<ObjectRecord*> objects;  // parent, precise child, solid, self-colliding, child without sprite
  std::mt19937 rng;
  int actionPercent = 0;
  int actions = 0;
  static CollisionPassGridTest* s_current;

  void SetUp() override {
    RoomFixture::SetUp();
    ObjectRecord* parent = AddObject(0);
    ObjectRecord* child = AddObject(1);
    ObjectRecord* solid = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    ObjectRecord* self = AddObject(0);
    ObjectRecord* bare = AddObject(-1);
    child->parentIndex = bare->parentIndex = parent->index;
    child->parent = bare->parent = parent;
    AddEvent(parent, 4, solid->index);
    AddEvent(solid, 4, child->index);
    AddEvent(self, 4, self->index);
    AddEvent(child, 4, self->index);
    BuildObjectEventLists();
    objects = {parent, child, solid, self, bare};
    s_current = this;
  }
  void TearDown() override {
    Grid_Use(true);
    s_current = nullptr;
    RoomFixture::TearDown();
  }

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  CInstance* Make(float x, float y) {
    CInstance* i = CRoom_AddInstance(room, x, y, objects[size_t(Pick(int(objects.size())))]->index);
    i->hspeed = Uniform(-3, 3);
    i->vspeed = Uniform(-3, 3);
    if (Pick(6) == 0) i->SetImageXScale(Uniform(0.5f, 5));
    return i;
  }

  CInstance* AnyActive() {
    if (room->activeCount <= 0) return nullptr;
    int n = Pick(room->activeCount), k = 0;
    for (CInstance* i = room->activeHead; i; i = i->nextActive, ++k)
      if (k == n) return i;
    return nullptr;
  }

  // Inside a collision event: the changes a handler makes, the pair's own instances and any other.
  void Act(CInstance* self, CInstance* other) {
    if (Pick(100) >= actionPercent) return;
    ++actions;
    switch (Pick(8)) {
      case 0: self->SetPosition(self->x + Uniform(-6, 6), self->y + Uniform(-6, 6)); break;
      case 1: other->SetPosition(Uniform(0, 600), Uniform(0, 600)); break;
      case 2: Make(self->x + Uniform(-8, 8), self->y + Uniform(-8, 8)); break;
      case 3: Instance_SetMarked(other); break;
      case 4: Instance_SetMarked(self); break;
      case 5: self->SetImageYScale(Uniform(0.5f, 6)); break;
      case 6:  // one listed later may come into the pair's reach
        if (CInstance* i = AnyActive()) i->SetPosition(self->x + Uniform(-10, 10), self->y + Uniform(-10, 10));
        break;
      case 7: other->deactivated = 1; break;
    }
  }
  static void OnCollision(const CEvent&, CInstance* self, CInstance* other) {
    if (g_CurrentEvent.type == 4) s_current->Act(self, other);
  }

  // Builds the case's room from its seed and runs steps of motion and collision events.
  Outcome Run(const RoomCase& c, bool grid) {
    CRoom_Destroy(room);
    room = new CRoom();
    SetRunRoom(room);
    g_IdCounters.lastInstance = 100039;
    roomtest::Performed().clear();
    roomtest::OnEvent() = OnCollision;
    rng.seed(c.seed);
    actionPercent = c.actionPercent;
    actions = 0;
    Grid_Use(grid);
    int64_t served = Grid_QueriesServed();
    for (int k = 0; k < c.instances; ++k) Make(Uniform(0, c.extent), Uniform(0, c.extent));
    for (int step = 0; step < 12; ++step) {
      for (CInstance* i = room->activeHead; i; i = i->nextActive) {
        i->xPrevious = i->x;
        i->yPrevious = i->y;
        i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
      }
      HandleCollisionEvents();
      if (step % 3 == 2) CRoom_RemoveMarkedInstances(room);
    }
    Outcome out;
    out.events = roomtest::Performed();
    for (CInstance* i = room->activeHead; i; i = i->nextActive)
      out.places.push_back(std::to_string(i->id) + " " + std::to_string(i->x) + "," + std::to_string(i->y) +
                           (i->marked ? " marked" : "") + (i->deactivated ? " off" : ""));
    out.actions = actions;
    out.gridQueries = Grid_QueriesServed() - served;
    return out;
  }
};

CollisionPassGridTest* CollisionPassGridTest::s_current = nullptr;

TEST_F(CollisionPassGridTest, PerformsTheEventsOfTheWholeWalkInItsOrder) {
  const RoomCase cases[] = {
      {"scattered, still handlers", 11, 150, 700, 0},
      {"scattered, busy handlers", 12, 150, 700, 60},
      {"crowded, busy handlers", 13, 120, 160, 40},
      {"crowded, every event acts", 14, 90, 120, 100},
      {"large room", 15, 400, 1500, 50},
  };
  for (const RoomCase& c : cases) {
    Outcome walked = Run(c, false);
    Outcome gridded = Run(c, true);
    EXPECT_GT(walked.events.size(), 50u) << c.name;
    EXPECT_EQ(walked.gridQueries, 0) << c.name;
    EXPECT_GT(gridded.gridQueries, 0) << c.name;  // the grid did answer the pass
    if (c.actionPercent > 0) {
      EXPECT_GT(walked.actions, 10) << c.name;
    }
    EXPECT_EQ(gridded.actions, walked.actions) << c.name;
    EXPECT_EQ(FirstDifference(gridded.events, walked.events), "") << c.name;
    EXPECT_EQ(FirstDifference(gridded.places, walked.places), "") << c.name;
  }
}

}  // namespace
