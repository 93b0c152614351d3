// Collision built-ins over plain lists and over the collision tree: shapes, precise masks, solid, notme.
#include <cmath>

#include "WorldFixture.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// Runs every case once with the tree off and once with it on.
class CollisionTest : public WorldFixture, public ::testing::WithParamInterface<bool> {
 protected:
  ObjectRecord* wall = nullptr;   // solid, box mask at (0,0)-(15,15) per instance
  ObjectRecord* ghost = nullptr;  // not solid, precise left-half mask
  ObjectRecord* brick = nullptr;  // child of wall
  ObjectRecord* mover = nullptr;
  CInstance* w = nullptr;  // wall at (100, 100)
  CInstance* g = nullptr;  // ghost at (200, 100)
  CInstance* b = nullptr;  // brick at (300, 100)
  CInstance* m = nullptr;  // mover at (0, 0)

  void SetUp() override {
    WorldFixture::SetUp();
    g_SpatialTreeMode = GetParam();
    if (g_SpatialTreeMode) CollisionResetTree();
    wall = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    ghost = AddObject(1);
    brick = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    brick->parentIndex = wall->index;
    brick->parent = wall;
    mover = AddObject();
    w = Place(wall->index, 100, 100);
    g = Place(ghost->index, 200, 100);
    b = Place(brick->index, 300, 100);
    m = Place(mover->index, 0, 0);
  }
};

struct ShapeCase {
  const char* name;
  std::vector<double> args;  // shape numbers, obj, prec, notme
  int who;                   // 0 none, 1 wall, 2 ghost, 3 brick, 4 mover
};

TEST_P(CollisionTest, ShapeQueriesFindTheRightInstance) {
  const double W = wall->index, G = ghost->index, A = -3;
  const ShapeCase cases[] = {
      {"collision_point", {105, 105, W, 1, 0}, 1},
      {"collision_point", {99, 105, W, 1, 0}, 0},
      {"collision_point", {115, 115, W, 1, 0}, 1},
      {"collision_point", {116, 115, W, 1, 0}, 0},
      {"collision_point", {305, 105, W, 1, 0}, 3},  // a descendant counts
      {"collision_point", {212, 105, G, 1, 0}, 0},  // right half is not in the precise mask
      {"collision_point", {212, 105, G, 0, 0}, 2},  // but is in the box
      {"collision_point", {203, 105, G, 1, 0}, 2},
      {"collision_point", {105, 105, -1, 1, 0}, 0},
      {"collision_point", {105, 105, -4, 1, 0}, 0},
      {"collision_rectangle", {90, 90, 100, 100, W, 1, 0}, 1},
      {"collision_rectangle", {100, 100, 90, 90, W, 1, 0}, 1},  // corners in any order
      {"collision_rectangle", {0, 50, 400, 60, A, 1, 0}, 0},
      {"collision_rectangle", {210, 90, 230, 120, G, 1, 0}, 0},
      {"collision_rectangle", {210, 90, 230, 120, G, 0, 0}, 2},
      {"collision_rectangle", {290, 90, 301, 101, double(0), 1, 0}, 3},
      {"collision_circle", {108, 90, 5, W, 1, 0}, 0},
      {"collision_circle", {108, 90, 11, W, 1, 0}, 1},
      {"collision_circle", {92, 92, 9, W, 1, 0}, 0},  // the box corner lies outside the circle
      {"collision_ellipse", {96, 104, 104, 112, W, 1, 0}, 1},
      {"collision_ellipse", {80, 80, 99, 99, W, 1, 0}, 0},
      {"collision_line", {50, 50, 150, 150, W, 1, 0}, 1},
      {"collision_line", {150, 150, 50, 50, W, 1, 0}, 1},
      {"collision_line", {50, 50, 150, 60, W, 1, 0}, 0},
      {"collision_line", {0, 108, 400, 108, G, 1, 0}, 2},
      {"collision_line", {108, 0, 108, 400, W, 1, 0}, 1},  // vertical
      {"collision_rectangle", {-5, -5, 5, 5, A, 1, 1}, 0},  // notme leaves out the caller
      {"collision_rectangle", {-5, -5, 5, 5, A, 1, 0}, 4},
      {"collision_rectangle", {95, 95, 96, 96, 100000 + 0, 1, 0}, 0},
  };
  CInstance* who[] = {nullptr, w, g, b, m};
  for (const ShapeCase& c : cases) {
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(R(v));
    double want = c.who ? double(who[c.who]->id) : -4;
    EXPECT_EQ(Call(c.name, args, m).real, want) << c.name << " case " << (&c - cases);
  }
}

TEST_P(CollisionTest, InstanceIdTargets) {
  EXPECT_EQ(Num("collision_point", {R(105), R(105), R(w->id), R(1), R(0)}, m), w->id);
  EXPECT_EQ(Num("collision_point", {R(105), R(105), R(g->id), R(1), R(0)}, m), -4);
  EXPECT_EQ(Num("collision_line", {R(0), R(105), R(400), R(105), R(b->id), R(1), R(0)}, m), b->id);
  EXPECT_EQ(Num("collision_rectangle", {R(-1), R(-1), R(1), R(1), R(m->id), R(1), R(1)}, m), -4);
}

TEST_P(CollisionTest, DestroyedAndDeactivatedInstancesAreNotFound) {
  Call("instance_destroy", {R(w->id)});
  b->deactivated = 1;
  EXPECT_EQ(Num("collision_rectangle", {R(0), R(0), R(400), R(400), R(wall->index), R(1), R(0)}, m), -4);
  EXPECT_EQ(Num("place_meeting", {R(100), R(100), R(-3)}, m), 0);
  EXPECT_EQ(Call("position_meeting", {R(105), R(105), R(-3)}, m).real, 0);
  b->deactivated = 0;
}

TEST_P(CollisionTest, PlaceQueriesLeaveSelfWhereItWas) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double want;
  } cases[] = {
      {"place_free", {0, 0}, 1},
      {"place_free", {95, 95}, 0},        // overlaps the solid wall
      {"place_free", {190, 100}, 1},      // the ghost is not solid
      {"place_empty", {190, 100}, 0},     // but it is an instance
      {"place_empty", {116, 100}, 1},
      {"place_meeting", {95, 95, double(wall->index)}, 1},
      {"place_meeting", {295, 95, double(wall->index)}, 1},
      {"place_meeting", {295, 95, double(ghost->index)}, 0},
      {"place_meeting", {0, 0, -1}, 0},    // never meets itself
      {"place_meeting", {95, 95, -4}, 0},
      {"place_meeting", {95, 95, -3}, 1},
      {"place_meeting", {95, 95, double(w->id)}, 1},
      {"instance_place", {95, 95, double(wall->index)}, double(w->id)},
      {"instance_place", {50, 50, -3}, -4},
      {"instance_position", {105, 105, -3}, double(w->id)},
      {"instance_position", {212, 105, double(ghost->index)}, -4},
      {"position_empty", {105, 105}, 0},
      {"position_empty", {150, 150}, 1},
  };
  for (auto& c : cases) {
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(R(v));
    EXPECT_EQ(Call(c.name, args, m).real, c.want) << c.name << " case " << (&c - cases);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(m->bboxLeft, 0);
    EXPECT_EQ(m->bboxRight, 15);
  }
}

// A trial where self stands answers with self's box as it stands now (renewed first when out of date), and
// leaves self there with that box, as a trial elsewhere does.
TEST_P(CollisionTest, PlaceQueriesWhereSelfStandsUseItsCurrentBox) {
  struct Case {
    const char* name;
    float x;  // self stands there, moved before the query, its box out of date
    std::vector<double> args;
    double want;
  } cases[] = {
      {"place_meeting", 95, {95, 95, double(wall->index)}, 1},
      {"instance_place", 95, {95, 95, double(wall->index)}, double(w->id)},
      {"place_free", 95, {95, 95}, 0},
      {"place_empty", 95, {95, 95}, 0},
      {"place_meeting", 0, {0, 0, double(wall->index)}, 0},  // the box left at (95, 95) would meet the wall
      {"place_meeting", 95, {95, 95, double(wall->index)}, 1},
      {"instance_place", 0, {0, 0, double(wall->index)}, -4},
      {"place_free", 0, {0, 0}, 1},
  };
  for (auto& c : cases) {
    m->SetPosition(c.x, c.x);
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(R(v));
    EXPECT_EQ(Call(c.name, args, m).real, c.want) << c.name << " case " << (&c - cases);
    EXPECT_EQ(m->x, c.x);
    EXPECT_EQ(m->y, c.x);
    EXPECT_FALSE(m->bboxDirty);
    EXPECT_EQ(m->bboxLeft, int32_t(c.x));
    EXPECT_EQ(m->bboxRight, int32_t(c.x) + 15);
  }
}

TEST_P(CollisionTest, PositionMeetingAnswersABool) {
  RValue r = Call("position_meeting", {R(105), R(105), R(wall->index)}, m);
  EXPECT_EQ(r.Kind(), uint32_t(VALUE_BOOL));
  EXPECT_EQ(r.real, 1);
  EXPECT_EQ(Call("position_meeting", {R(105), R(105), R(ghost->index)}, m).real, 0);
  EXPECT_EQ(Call("position_meeting", {R(5), R(5), R(-1)}, m).real, 1);  // -1 becomes self
  EXPECT_EQ(Call("position_meeting", {R(5), R(5), R(77)}, m).real, 0);
  EXPECT_EQ(Call("place_meeting", {R(95), R(95), R(wall->index)}, m).Kind(), uint32_t(VALUE_REAL));
}

TEST_P(CollisionTest, NearestAndFurthest) {
  CInstance* w2 = Place(wall->index, 100, 300);  // the same distance from (100, 200) as w
  EXPECT_EQ(Num("instance_nearest", {R(100), R(200), R(wall->index)}), w->id);  // met first in the walk
  EXPECT_EQ(Num("instance_nearest", {R(290), R(110), R(wall->index)}), b->id);
  EXPECT_EQ(Num("instance_furthest", {R(0), R(0), R(wall->index)}), b->id);
  EXPECT_EQ(Num("instance_nearest", {R(1), R(1), R(-3)}), m->id);
  EXPECT_EQ(Num("instance_nearest", {R(1), R(1), R(w->id)}), -4);
  EXPECT_EQ(Num("instance_nearest", {R(1), R(1), R(-1)}), -4);
  EXPECT_EQ(Num("instance_furthest", {R(1), R(1), R(55)}), -4);
  Call("instance_destroy", {R(w->id)});
  EXPECT_EQ(Num("instance_nearest", {R(100), R(200), R(wall->index)}), w2->id);
}

TEST_P(CollisionTest, Distances) {
  EXPECT_FLOAT_EQ(Num("distance_to_object", {R(wall->index)}, m), std::sqrt(85.0f * 85.0f * 2));
  EXPECT_EQ(Num("distance_to_object", {R(-1)}, m), 1000000);
  ObjectRecord* none = AddObject();
  EXPECT_EQ(Num("distance_to_object", {R(none->index)}, m), 1000000);
  EXPECT_EQ(Num("distance_to_point", {R(20), R(5)}, m), 5);
  EXPECT_EQ(Num("distance_to_point", {R(8), R(8)}, m), 0);
  EXPECT_EQ(Num("distance_to_point", {R(-3), R(-4)}, m), 5);
}

INSTANTIATE_TEST_SUITE_P(TreeOffAndOn, CollisionTest, ::testing::Bool());

// The tree's point query tests the point truncated toward zero; the list walk the point itself.
TEST_F(WorldFixture, PositionMeetingTruncatesThePointWithTheTree) {
  ObjectRecord* o = AddObject();
  Place(o->index, -16, 0);  // box -16..-1
  EXPECT_EQ(Call("position_meeting", {R(-0.5), R(5), R(-3)}).real, 1);
  g_SpatialTreeMode = true;
  CollisionResetTree();
  Place(o->index, -16, 100);
  EXPECT_EQ(Call("position_meeting", {R(-0.5), R(105), R(-3)}).real, 0);  // tested at (0, 105)
  EXPECT_EQ(Call("position_meeting", {R(-1.5), R(105), R(-3)}).real, 1);
}

}  // namespace

namespace {

// The ids a ds list holds, in order.
std::vector<double> ListIds(int32_t index) {
  std::vector<double> out;
  CDS_List* list = DsList_FromIndex(index);
  for (int32_t k = 0; list && k < list->Size(); ++k) out.push_back(list->GetEntry(k)->real);
  return out;
}

TEST_P(CollisionTest, ListFormsAppendEveryHitAfterWhatTheListHolds) {
  const double A = -3;
  int32_t list = DsList_Create();
  DsList_FromIndex(list)->Add(R(7));
  // Ordered by distance to the rectangle's centre (175, 105): ghost, wall, brick.
  EXPECT_EQ(Num("collision_rectangle_list", {R(0), R(90), R(350), R(120), R(A), R(0), R(0), R(list), R(1)}, m), 3);
  EXPECT_EQ(ListIds(list), (std::vector<double>{7, double(g->id), double(w->id), double(b->id)}));
  // Unordered: walk order; nothing found leaves the list as it was.
  int32_t other = DsList_Create();
  EXPECT_EQ(Num("collision_line_list", {R(0), R(108), R(400), R(108), R(wall->index), R(1), R(0), R(other), R(0)}, m), 2);
  EXPECT_EQ(ListIds(other).size(), 2u);
  EXPECT_EQ(Num("collision_point_list", {R(500), R(500), R(A), R(1), R(0), R(other), R(0)}, m), 0);
  EXPECT_EQ(ListIds(other).size(), 2u);
  // Circle, ellipse and the instance forms.
  int32_t third = DsList_Create();
  EXPECT_EQ(Num("collision_circle_list", {R(108), R(108), R(4), R(A), R(1), R(0), R(third), R(1)}, m), 1);
  EXPECT_EQ(Num("collision_ellipse_list", {R(96), R(104), R(104), R(112), R(A), R(1), R(0), R(third), R(1)}, m), 1);
  EXPECT_EQ(Num("instance_position_list", {R(105), R(105), R(A), R(third), R(0)}, m), 1);
  EXPECT_EQ(Num("instance_place_list", {R(100), R(100), R(A), R(third), R(1)}, m), 1);
  EXPECT_EQ(ListIds(third), (std::vector<double>(4, double(w->id))));
  EXPECT_EQ(m->x, 0);  // instance_place_list put the caller back
  DataStructures_FreeAll();
}

TEST_P(CollisionTest, ListFormsWithoutAListReportAndAppendNothing) {
  RValue r = Call("collision_rectangle_list", {R(0), R(0), R(400), R(400), R(-3), R(0), R(0), R(77), R(0)}, m);
  EXPECT_NE(r.Kind(), VALUE_REAL);
  EXPECT_FALSE(DsList_FromIndex(77));
}

}  // namespace
