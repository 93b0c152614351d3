// Geometry built-ins: points and rectangles against rectangles, triangles and circles.
#include "WorldFixture.h"

using namespace worldtest;

namespace {

// The arguments stand in the order the built-in takes them, and their number varies from 5 for a
// point in a circle to 10 for a rectangle in a triangle.
struct GeoCase {
  const char* name;
  std::vector<double> args;
  double want;
};

TEST_F(WorldFixture, GeometryTests) {
  // Rectangle tests answer 0, 1 for wholly inside or 2 for a partial overlap. The circle's rim
  // counts as inside: 3, 4 with radius 5 gives 9 + 16 = 25, while 3, 4.1 gives 25.81 and fails.
  // For the triangle, 1,1 to 8,8 answers 2, because 1,1 is inside and 8,8 lies beyond the long
  // side, where x + y = 10.
  const GeoCase cases[] = {
      {"point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},
      {"point_in_rectangle", {10, 0, 0, 0, 10, 10}, 1},   // edge
      {"point_in_rectangle", {10.01, 5, 0, 0, 10, 10}, 0},
      {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},     // corners not reordered
      {"point_in_triangle", {1, 1, 0, 0, 10, 0, 0, 10}, 1},
      {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},   // edge first-second
      {"point_in_triangle", {0, 5, 0, 0, 10, 0, 0, 10}, 1},   // edge first-third
      {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},   // edge second-third
      {"point_in_triangle", {6, 6, 0, 0, 10, 0, 0, 10}, 0},
      {"point_in_triangle", {1, 1, 0, 0, 5, 5, 10, 10}, 0},   // degenerate
      {"point_in_circle", {3, 4, 0, 0, 5}, 1},
      {"point_in_circle", {3, 4.1, 0, 0, 5}, 0},
      {"rectangle_in_rectangle", {2, 2, 4, 4, 0, 0, 10, 10}, 1},
      {"rectangle_in_rectangle", {4, 4, 2, 2, 10, 10, 0, 0}, 1},  // normalised
      {"rectangle_in_rectangle", {0, 0, 10, 10, 2, 2, 4, 4}, 2},  // destination inside source
      {"rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},  // shared edge
      {"rectangle_in_rectangle", {11, 0, 20, 10, 0, 0, 10, 10}, 0},
      {"rectangle_in_rectangle", {5, 5, 15, 15, 0, 0, 10, 10}, 2},
      {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
      {"rectangle_in_triangle", {1, 1, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
      {"rectangle_in_triangle", {0, 0, 100, 100, 40, 40, 50, 40, 40, 50}, 0},  // small triangle inside
      {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 5}, 1},
      {"rectangle_in_circle", {-100, -100, 100, 100, 0, 0, 5}, 2},  // centre inside a larger rectangle
      {"rectangle_in_circle", {10, 10, 20, 20, 0, 0, 5}, 0},
      {"rectangle_in_circle", {3, 0, 20, 1, 0, 0, 5}, 2},
  };
  // The loop variable must stay a reference: the failure message works out the case number as the
  // distance of its address from the start of the array.
  for (const GeoCase& c : cases) {
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(R(v));
    EXPECT_EQ(Num(c.name, args), c.want) << c.name << " case " << (&c - cases);
  }
}

}  // namespace
