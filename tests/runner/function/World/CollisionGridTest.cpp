// The instance grid answers every collision query as the walk of the whole list does, on random rooms whose
// instances move, grow, change object, are created, destroyed and deactivated between queries.
#include <functional>
#include <random>

#include "WorldFixture.h"
#include "runner/core/Code/Instance_Grid.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/room/Room_Main.h"

using namespace roomtest;
using namespace worldtest;

namespace {

class CollisionGridTest : public WorldFixture {
 protected:
  std::mt19937 rng{20261215};
  std::vector<ObjectRecord*> objects;  // parent (box), child (precise), grandchild (no sprite), other (solid)
  std::vector<CInstance*> live;
  // Where instances are placed and moved to and where queries are asked.
  double left = -80, top = -80, right = 700, bottom = 500;

  void SetUp() override {
    WorldFixture::SetUp();
    ObjectRecord* parent = AddObject(0);
    ObjectRecord* child = AddObject(1);
    ObjectRecord* grand = AddObject(-1);
    ObjectRecord* other = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    child->parentIndex = parent->index;
    child->parent = parent;
    grand->parentIndex = child->index;
    grand->parent = child;
    objects = {parent, child, grand, other};
    for (int k = 0; k < 160; ++k) Create();
  }
  void TearDown() override {
    Grid_Use(true);
    DataStructures_FreeAll();
    WorldFixture::TearDown();
  }

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  CInstance* AnyLive() { return live[size_t(Pick(int(live.size())))]; }

  void Create() {
    CInstance* i = Place(objects[size_t(Pick(4))]->index, float(Uniform(left, right)), float(Uniform(top, bottom)));
    if (Pick(4) == 0) i->SetImageXScale(float(Uniform(-3, 6)));
    if (Pick(8) == 0) i->SetImageAngle(float(Uniform(0, 360)));
    live.push_back(i);
  }

  // One round of changes of the kinds a step makes between queries.
  void Change() {
    for (int k = 0; k < 40; ++k) {
      CInstance* i = AnyLive();
      switch (Pick(9)) {
        case 0: i->SetPosition(float(Uniform(left, right)), float(Uniform(top, bottom))); break;
        case 1: i->SetPosition(i->x + float(Uniform(-3, 3)), i->y + float(Uniform(-3, 3))); break;
        case 2: i->SetImageYScale(float(Uniform(0.25, 40))); break;  // some boxes cover many cells
        case 3: i->SetMaskIndex(Pick(3) - 1); break;
        case 4: i->x += 20; break;  // no new box until something marks it: both walks keep the old one
        case 5: Create(); break;
        case 6: Call("instance_destroy", {R(i->id)}); break;
        case 7: i->deactivated = uint8_t(!i->deactivated); break;
        case 8:
          i->ChangeObject(objects[size_t(Pick(4))]->index);
          if (Pick(2)) i->Relink();  // until relinked it stays in its old object's lists
          break;
      }
    }
    if (Pick(2)) {
      CRoom_RemoveMarkedInstances(room);
      live.clear();
      for (CInstance* i = room->activeHead; i; i = i->nextActive) live.push_back(i);
    }
  }

  // The answer of a built-in as text: its value and, for list forms, the ids it appended in order.
  std::string Answer(const char* name, std::vector<RValue> args, CInstance* self, bool listForm) {
    int32_t list = listForm ? DsList_Create() : -1;
    if (listForm) {
      args.push_back(R(list));
      args.push_back(R(0));
    }
    std::string out = std::to_string(Call(name, args, self).real);
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int32_t k = 0; listForm && k < DsList_FromIndex(list)->Size(); ++k)
      out += " " + std::to_string(DsList_FromIndex(list)->GetEntry(k)->real);
#pragma GCC diagnostic pop
    return out;
  }

  // Asks one random query with the grid and with the whole walk; both must agree.
  void CompareOne(int round) {
    struct Form {
      const char* name;
      int shapeArgs;  // 0: the instance forms (x, y, obj)
      bool list;
    };
    static const Form forms[] = {
        {"collision_point", 2, false},     {"collision_rectangle", 4, false},   {"collision_circle", 3, false},
        {"collision_ellipse", 4, false},   {"collision_line", 4, false},        {"collision_rectangle_list", 4, true},
        {"collision_line_list", 4, true},  {"collision_point_list", 2, true},   {"place_meeting", 0, false},
        {"instance_place", 0, false},      {"instance_place_list", 0, true},    {"instance_position", 0, false},
    };
    const Form& f = forms[Pick(int(std::size(forms)))];
    double x = Uniform(left - 20, right + 20), y = Uniform(top - 20, bottom + 20), span = Pick(5) == 0 ? 400 : 40;
    double target = objects[size_t(Pick(4))]->index;
    std::vector<RValue> args;
    if (f.shapeArgs == 0) {
      args = {R(x), R(y), R(target)};
    } else {
      double v[4] = {x, y, x + Uniform(-span, span), y + Uniform(-span, span)};
      if (f.shapeArgs == 3) v[2] = Uniform(0, span);
      for (int k = 0; k < f.shapeArgs; ++k) args.push_back(R(v[k]));
      args.insert(args.end(), {R(target), R(Pick(2)), R(Pick(2))});
    }
    CInstance* self = AnyLive();
    float sx = self->x, sy = self->y;
    // The grid first: a walk brings every box it passes up to date, which would hide a stale grid.
    std::string gridded = Answer(f.name, args, self, f.list);
    Grid_Use(false);
    std::string walked = Answer(f.name, args, self, f.list);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << f.name << " round " << round;
    EXPECT_EQ(self->x, sx);
    EXPECT_EQ(self->y, sy);
  }
};

TEST_F(CollisionGridTest, AnswersAsTheWholeWalkDoes) {
  int64_t served = Grid_QueriesServed();
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 40; ++k) CompareOne(round);
    Change();
  }
  EXPECT_GT(Grid_QueriesServed() - served, 400);  // most queries went through the grid
  EXPECT_TRUE(Traces().empty());
}

// Hundreds of instances packed into a few cells: a query has many candidates, of which the first in list
// order that passes (often after self, masks that miss and boxes just outside) is the answer.
TEST_F(CollisionGridTest, AnswersAsTheWholeWalkDoesInACrowd) {
  left = 200, top = 150, right = 260, bottom = 200;
  for (int k = 0; k < 400; ++k) Create();
  int64_t served = Grid_QueriesServed();
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 40; ++k) CompareOne(round);
    Change();
  }
  EXPECT_GT(Grid_QueriesServed() - served, 200);
  EXPECT_TRUE(Traces().empty());
}

// Boxes over many cells: tall and wide ones filed in coarse cells, huge ones on their object's always list,
// each made and unmade in turn between queries. A query meets every one of them that its list holds.
TEST_F(CollisionGridTest, AnswersAsTheWholeWalkDoesAmongTallAndWideBoxes) {
  struct Scale {
    float x, y;
  };
  static const Scale scales[] = {
      {1, 150}, {-2, 130}, {100, 1}, {40, -40}, {1, 4000}, {4000, 2}, {1, 1}, {3, 20},
  };
  auto reshape = [&] {
    const Scale& s = scales[size_t(Pick(int(std::size(scales))))];
    CInstance* i = AnyLive();
    i->SetImageXScale(s.x);
    i->SetImageYScale(s.y);
  };
  for (int k = 0; k < 60; ++k) reshape();
  int64_t served = Grid_QueriesServed();
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 40; ++k) CompareOne(round);
    Change();
    for (int k = 0; k < 10; ++k) reshape();
  }
  EXPECT_GT(Grid_QueriesServed() - served, 400);
  EXPECT_TRUE(Traces().empty());
}

// A list's first large box, grown between two queries with no other change, is met by the second: as a
// box in coarse cells and as one on its object's always list.
TEST_F(CollisionGridTest, ABoxGrownLargeBetweenQueriesIsMet) {
  for (float yscale : {150.0f, 4000.0f}) {
    ObjectRecord* other = objects[3];
    CInstance* pole = Place(other->index, 2000, -2000);
    CRoom_RemoveMarkedInstances(room);
    std::vector<RValue> spot = {R(1990), R(290), R(2030), R(310), R(other->index), R(0), R(0)};
    EXPECT_EQ(Answer("collision_rectangle", spot, nullptr, false), std::to_string(-4.0)) << yscale;
    pole->SetImageYScale(yscale);
    EXPECT_EQ(Answer("collision_rectangle", spot, nullptr, false), std::to_string(double(pole->id))) << yscale;
    Call("instance_destroy", {R(pole->id)});
    CRoom_RemoveMarkedInstances(room);
  }
}

// The objects a list's members are filed under are found again when the list grows: the first instance of a
// child object made after the parent's list was last read, with no other change, is met by its next query.
TEST_F(CollisionGridTest, AChildObjectsFirstInstanceIsMetByTheParentsNextQuery) {
  ObjectRecord* parent = objects[0];
  std::vector<RValue> spot = {R(2990), R(2990), R(3030), R(3030), R(parent->index), R(0), R(0)};
  int64_t served = Grid_QueriesServed();
  EXPECT_EQ(Answer("collision_rectangle", spot, nullptr, false), std::to_string(-4.0));
  ObjectRecord* late = AddObject(0);
  late->parentIndex = parent->index;
  late->parent = parent;
  CInstance* first = Place(late->index, 3000, 3000);
  EXPECT_EQ(Answer("collision_rectangle", spot, nullptr, false), std::to_string(double(first->id)));
  EXPECT_EQ(Grid_QueriesServed() - served, 2);
}

// A query skips the instances of a bucket whose cover (the boxes filed in it) its area misses: the cover follows
// them. A box moved within its cells, one left in a bucket that another left, and one moved back, are each met
// where they stand by the next query of their list.
TEST_F(CollisionGridTest, BoxesMovedWithinTheirCellsAreMetWhereTheyStand) {
  ObjectRecord* other = objects[3];
  CInstance* a = Place(other->index, 4000, 4000);  // both in the 32-pixel cell from (4000, 4000)
  CInstance* b = Place(other->index, 4000, 4016);
  CRoom_RemoveMarkedInstances(room);
  struct Row {
    const char* what;
    std::function<void()> change;
    double x;          // the probe's left; it spans 6 by 3 pixels from (x, 4000)
    CInstance* met;    // else noone
  };
  const Row rows[] = {
      {"as placed", [] {}, 4000, a},
      {"beside both", [] {}, 4020, nullptr},
      {"a moved within its cell", [&] { a->SetPosition(4016, 4000); }, 4020, a},
      {"b gone from the cell", [&] { b->SetPosition(5000, 5000); }, 4020, a},
      {"a moved back", [&] { a->SetPosition(4000, 4000); }, 4000, a},
      {"where a was", [] {}, 4020, nullptr},
  };
  int64_t served = Grid_QueriesServed();
  for (const Row& row : rows) {
    row.change();
    std::vector<RValue> args = {R(row.x), R(4000), R(row.x + 5), R(4002), R(other->index), R(0), R(0)};
    std::string gridded = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(false);
    std::string walked = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << row.what;
    EXPECT_EQ(gridded, std::to_string(row.met ? double(row.met->id) : -4.0)) << row.what;
  }
  EXPECT_EQ(Grid_QueriesServed() - served, int64_t(std::size(rows)));
}

// The area a shape's bounds give is floored: a bound just inside a box's last pixel, on the negative side,
// meets it; the whole-walk answers agree.
TEST_F(CollisionGridTest, NegativeFractionalBoundsMeetAsTheWalkDoes) {
  ObjectRecord* other = objects[3];
  CInstance* box = Place(other->index, -3016, -3016);  // pixels -3016 to -3001 both ways
  CRoom_RemoveMarkedInstances(room);
  const struct {
    double x1, x2;
    bool met;
  } rows[] = {
      {-3000.5, -2990, true}, {-3000, -2990, false}, {-3001, -2990, true},  // from the right
      {-3030, -3016.5, false}, {-3030, -3016, true}, {-3030, -3015.5, true},  // from the left
  };
  for (const auto& row : rows) {
    std::vector<RValue> args = {R(row.x1), R(-3010), R(row.x2), R(-3005), R(other->index), R(0), R(0)};
    std::string gridded = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(false);
    std::string walked = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << row.x1 << " " << row.x2;
    EXPECT_EQ(gridded, std::to_string(row.met ? double(box->id) : -4.0)) << row.x1 << " " << row.x2;
  }
}

// An instance given another object stays in its old object's lists until relinked, filed in the grid
// under the object it now has: a query of its old object still finds it, as the walk does, even
// with no change to any list between the queries.
TEST_F(CollisionGridTest, AnInstanceChangedButNotRelinkedIsFoundInItsOldList) {
  ObjectRecord* other = objects[3];
  CInstance* moved = Place(other->index, 900, 900);
  CRoom_RemoveMarkedInstances(room);
  std::vector<RValue> area = {R(890), R(890), R(930), R(930), R(other->index), R(0), R(0)};
  auto compare = [&](const char* when) {
    std::string gridded = Answer("collision_rectangle", area, nullptr, false);
    Grid_Use(false);
    std::string walked = Answer("collision_rectangle", area, nullptr, false);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << when;
    EXPECT_EQ(gridded, std::to_string(double(moved->id))) << when;
  };
  compare("before the change");
  moved->ChangeObject(objects[0]->index);
  compare("changed, not relinked");
}

// Moved boxes are filed again only when a query reads the object they are filed under: an instance that
// moved while only other objects' lists were read, and one that then joined another list, is met where it
// now stands by the first query of its list, as the walk meets it.
TEST_F(CollisionGridTest, ABoxMovedWhileOnlyOtherListsWereReadIsMetWhereItStands) {
  ObjectRecord* parent = objects[0];
  ObjectRecord* other = objects[3];
  CInstance* mover = Place(other->index, 2000, 2000);
  CRoom_RemoveMarkedInstances(room);
  auto moveTo = [&](float x) {
    mover->SetPosition(x, 2000);
    Answer("collision_rectangle", {R(0), R(0), R(600), R(400), R(parent->index), R(0), R(0)}, nullptr, false);
  };
  struct Row {
    const char* what;
    std::function<void()> change;
    ObjectRecord* list;
    double x;
    bool met;  // else noone
  };
  const Row rows[] = {
      {"as placed", [] {}, other, 2000, true},
      {"moved, the old place", [&] { moveTo(2400); }, other, 2000, false},
      {"moved, the new place", [] {}, other, 2400, true},
      {"moved again, read by no query of its list", [&] { moveTo(2800); }, parent, 2800, false},
      {"given the parent's object and relinked", [&] { mover->ChangeObject(parent->index); mover->Relink(); }, parent,
       2800, true},
      {"not in its old object's list", [] {}, other, 2800, false},
      {"moved under its new object", [&] { mover->SetPosition(3200, 2000); }, parent, 3200, true},
  };
  int64_t served = Grid_QueriesServed();
  for (const Row& row : rows) {
    row.change();
    std::vector<RValue> args = {R(row.x - 10), R(1990), R(row.x + 30), R(2030), R(row.list->index), R(0), R(0)};
    std::string gridded = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(false);
    std::string walked = Answer("collision_rectangle", args, nullptr, false);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << row.what;
    EXPECT_EQ(gridded, std::to_string(row.met ? double(mover->id) : -4.0)) << row.what;
  }
  EXPECT_GE(Grid_QueriesServed() - served, int64_t(std::size(rows)));
}

// Instances of an object no query reads, filed, moved and destroyed by the thousand, leave entries behind in
// the grid's queue of boxes to file again; when they are dropped, a moved box of another list still waiting is
// kept: its list's next query meets it where it now stands, and not where it stood.
TEST_F(CollisionGridTest, AMovedBoxIsMetAfterThousandsOfOthersLeftWhileWaiting) {
  ObjectRecord* parent = objects[0];
  ObjectRecord* other = objects[3];
  ObjectRecord* unread = AddObject(0);
  for (int k = 0; k < 16; ++k) Place(other->index, -500, -500);  // other's list is long enough to be served
  CInstance* mover = Place(parent->index, 2000, 2000);
  auto find = [&](ObjectRecord* list, double x) {
    std::vector<RValue> args = {R(x - 10), R(1990), R(x + 30), R(2030), R(list->index), R(0), R(0)};
    return Answer("collision_rectangle", args, nullptr, false);
  };
  std::string met = std::to_string(double(mover->id)), none = std::to_string(-4.0);
  ASSERT_EQ(find(parent, 2000), met);
  mover->SetPosition(2400, 2000);
  int64_t served = Grid_QueriesServed();
  for (int k = 0; k < 6000; ++k) {
    CInstance* passer = Place(unread->index, 3000, 3000);
    find(other, 3000);  // files the passer
    passer->SetPosition(3100, 3000);
    Call("instance_destroy", {R(passer->id)});
    CRoom_RemoveMarkedInstances(room);
  }
  EXPECT_EQ(Grid_QueriesServed() - served, 6000);
  EXPECT_EQ(find(parent, 2400), met);
  EXPECT_EQ(find(parent, 2000), none);
}

}  // namespace

namespace {

// A crowd in one cell, changed row by row: each first-hit query answers the first instance in list order that
// passes, however the grid's buckets came to hold the crowd (filed in list order, refiled after the others,
// skipped as self, deactivated, destroyed, missed by a precise mask), as the walk does.
TEST_F(CollisionGridTest, AFirstHitInACrowdIsTheFirstInListOrder) {
  ObjectRecord* parent = objects[0];
  ObjectRecord* child = objects[1];  // precise: only its left half is solid
  std::vector<CInstance*> crowd;
  for (int k = 0; k < 20; ++k) crowd.push_back(Place((k == 1 ? child : parent)->index, 2000, 2000));
  auto query = [&](double x1, double x2, bool precise, int self) {
    std::vector<RValue> args = {R(x1), R(2000), R(x2), R(2004), R(parent->index), R(precise), R(self >= 0)};
    return Answer("collision_rectangle", args, self >= 0 ? crowd[size_t(self)] : nullptr, false);
  };
  auto moveAwayAndBack = [&](int k) {
    crowd[size_t(k)]->SetPosition(2300, 2000);
    query(2000, 2010, false, -1);  // filed away from the crowd
    crowd[size_t(k)]->SetPosition(2000, 2000);
  };
  struct Row {
    const char* what;
    std::function<void()> change;
    double x1, x2;
    bool precise;
    int self, expected;  // crowd indices (-1: none, noone)
  };
  const Row rows[] = {
      {"as placed", [] {}, 2000, 2010, false, -1, 0},
      {"the area starts on the crowd's right edge", [] {}, 2015, 2030, false, -1, 0},
      {"the area starts just past it", [] {}, 2016, 2030, false, -1, -1},
      {"self left out", [] {}, 2000, 2010, false, 0, 1},
      {"the second one's mask misses", [] {}, 2009, 2012, true, 0, 2},
      {"the first one refiled after the others", [&] { moveAwayAndBack(0); }, 2000, 2010, false, -1, 0},
      {"the second one deactivated", [&] { crowd[1]->deactivated = 1; }, 2000, 2010, false, 0, 2},
      {"the third one destroyed", [&] { Call("instance_destroy", {R(crowd[2]->id)}); }, 2000, 2010, false, 0, 3},
      {"the fourth one moved within its cell", [&] { crowd[3]->SetPosition(1990, 2000); }, 2000, 2010, false, 0, 3},
      {"the fourth one moved off the area", [&] { crowd[3]->SetPosition(2020, 2000); }, 2000, 2010, false, 0, 4},
      {"every one but the last refiled, last first",
       [&] {
         for (int k = 18; k >= 4; --k) moveAwayAndBack(k);
       },
       2000, 2010, false, 0, 4},
  };
  int64_t served = Grid_QueriesServed();
  for (const Row& row : rows) {
    row.change();
    std::string gridded = query(row.x1, row.x2, row.precise, row.self);
    Grid_Use(false);
    std::string walked = query(row.x1, row.x2, row.precise, row.self);
    Grid_Use(true);
    EXPECT_EQ(gridded, walked) << row.what;
    double id = row.expected >= 0 ? double(crowd[size_t(row.expected)]->id) : -4.0;
    EXPECT_EQ(gridded, std::to_string(id)) << row.what;
  }
  EXPECT_GE(Grid_QueriesServed() - served, int64_t(std::size(rows)));
}

}  // namespace
