// Path built-ins: queries, settings, points, transforms, copies and their errors.
#include "runner/assets/Path_Main.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

// Paths are built and read back through the built-ins alone, so the checks see what a game would
// see. A path is handled as the number the add call returned.
class PathBuiltins : public ResourceTest {
 protected:
  // A new path with the given points, all at speed 100.
  double NewPath(const std::vector<std::pair<float, float>>& points) {
    double p = Real("path_add", {});
    for (const auto& xy : points) Call("path_add_point", {R(p), R(xy.first), R(xy.second), R(100)});
    return p;
  }
  std::vector<std::pair<double, double>> Points(double p) {
    std::vector<std::pair<double, double>> out;
    int n = int(Real("path_get_number", {R(p)}));
    for (int i = 0; i < n; ++i)
      out.push_back({Real("path_get_point_x", {R(p), R(i)}), Real("path_get_point_y", {R(p), R(i)})});
    return out;
  }
  // The sizes are compared first, since the loop would otherwise read past the shorter list. A
  // failed assertion leaves only this helper, not the calling test. The tolerance absorbs rounding
  // in the transformed coordinates.
  void ExpectPoints(double p, const std::vector<std::pair<double, double>>& want) {
    auto got = Points(p);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-3) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-3) << i;
    }
  }
};

TEST_F(PathBuiltins, QueriesOfALoadedAndAMissingPath) {
  int32_t sq = Path_Find("pth_square");
  struct Case {
    const char* name;
    std::vector<RValue> extra;
    double loaded, missing;
  };
  // Positions are fractions of the whole length: 0.25 of 40 is 10, the end of the first side, so x
  // is 10, and 0.5 is 20, the corner (10, 10). A point index outside the path gives a default
  // point and not -1, which is kept for a missing path, though exists and closed answer 0 there.
  const Case cases[] = {
      {"path_exists", {}, 1, 0},
      {"path_get_length", {}, 40, -1},  // closed 10 x 10 square
      {"path_get_time", {R(2)}, 80, -1},
      {"path_get_time", {R(0)}, 0, -1},
      {"path_get_kind", {}, 0, -1},
      {"path_get_closed", {}, 1, 0},
      {"path_get_precision", {}, 4, -1},
      {"path_get_number", {}, 4, -1},
      {"path_get_point_x", {R(1)}, 10, -1},
      {"path_get_point_y", {R(2)}, 10, -1},
      {"path_get_point_speed", {R(4)}, 1, -1},  // past the end: the default point
      {"path_get_point_x", {R(-1)}, 0, -1},
      {"path_get_x", {R(0.25)}, 10, -1},
      {"path_get_y", {R(0.5)}, 10, -1},
      {"path_get_speed", {R(0.5)}, 100, -1},
  };
  for (const Case& c : cases) {
    // Both lists take the same extra arguments, so the two calls differ in the path index alone.
    std::vector<RValue> loaded = {R(sq)}, missing = {R(50)};
    loaded.insert(loaded.end(), c.extra.begin(), c.extra.end());
    missing.insert(missing.end(), c.extra.begin(), c.extra.end());
    EXPECT_NEAR(Real(c.name, loaded), c.loaded, 1e-4) << c.name;
    EXPECT_EQ(Real(c.name, missing), c.missing) << c.name;
  }
  EXPECT_EQ(Text(Call("path_get_name", {R(sq)})), "pth_square");
  EXPECT_EQ(Text(Call("path_name", {R(50)})), "<undefined>");
}

TEST_F(PathBuiltins, SettingsAreHeldToTheirRanges) {
  double p = NewPath({{0, 0}, {10, 0}});
  EXPECT_EQ(Text(Call("path_get_name", {R(p)})), "__newpath" + std::to_string(int(p)));
  struct Case {
    const char* setter;
    double value;
    const char* getter;
    double stored;
  };
  // Out of range values are not handled alike: a kind other than 0 or 1 becomes 0, while the
  // precision is clamped to 0 through 8. The kind is set to 1 first, so the case with 2 proves
  // that it is reset and not just ignored.
  const Case cases[] = {
      {"path_set_kind", 1, "path_get_kind", 1},       {"path_set_kind", 2, "path_get_kind", 0},
      {"path_set_kind", -1, "path_get_kind", 0},      {"path_set_precision", 12, "path_get_precision", 8},
      {"path_set_precision", -3, "path_get_precision", 0}, {"path_set_closed", 0.4, "path_get_closed", 0},
      {"path_set_closed", 0.6, "path_get_closed", 1},
  };
  for (const Case& c : cases) {
    Call(c.setter, {R(p), R(c.value)});
    EXPECT_EQ(Real(c.getter, {R(p)}), c.stored) << c.setter << " " << c.value;
  }
}

TEST_F(PathBuiltins, PointEditing) {
  double p = NewPath({{0, 0}, {10, 0}});
  // The path has two points, so index 2 is the end and appends. That makes three, and index 4 then
  // lies beyond the end and is ignored. Index 0 pushes everything back by one.
  Call("path_insert_point", {R(p), R(2), R(20), R(0), R(50)});  // at the count: appended
  Call("path_insert_point", {R(p), R(4), R(99), R(99), R(50)});  // past it: nothing
  Call("path_insert_point", {R(p), R(0), R(-10), R(0), R(50)});
  ExpectPoints(p, {{-10, 0}, {0, 0}, {10, 0}, {20, 0}});
  Call("path_change_point", {R(p), R(1), R(1), R(2), R(3)});
  // With four points the last valid index is 3. Unlike inserting, changing does not accept the
  // count itself, so this call does nothing, and neither does deleting at -1 below.
  Call("path_change_point", {R(p), R(4), R(7), R(7), R(7)});
  Call("path_delete_point", {R(p), R(0)});
  Call("path_delete_point", {R(p), R(-1)});
  ExpectPoints(p, {{1, 2}, {10, 0}, {20, 0}});
  EXPECT_EQ(Real("path_get_point_speed", {R(p), R(0)}), 3);
  Call("path_reverse", {R(p)});
  ExpectPoints(p, {{20, 0}, {10, 0}, {1, 2}});
  EXPECT_EQ(Real("path_get_point_speed", {R(p), R(2)}), 3);  // speeds travel with their points
  Call("path_clear_points", {R(p)});
  EXPECT_EQ(Real("path_get_number", {R(p)}), 0);
}

TEST_F(PathBuiltins, WholePathTransformsAboutTheCentre) {
  const std::vector<std::pair<float, float>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  struct Case {
    const char* name;
    std::vector<double> args;
    std::vector<std::pair<double, double>> want;
  };
  // The centre is (50, 50). Rescaling by 2 and 0.5 takes the corner (0, 0) to 50 - 50 * 2 = -50
  // and 50 - 50 * 0.5 = 25. The quarter turn takes (0, 0) to (0, 100), which is anticlockwise with
  // y pointing down. The point order stays the same, so each corner is compared with its own
  // image. Only the shift does not depend on the centre.
  const Case cases[] = {
      {"path_rotate", {90}, {{0, 100}, {0, 0}, {100, 0}, {100, 100}}},
      {"path_mirror", {}, {{100, 0}, {0, 0}, {0, 100}, {100, 100}}},
      {"path_flip", {}, {{0, 100}, {100, 100}, {100, 0}, {0, 0}}},
      {"path_rescale", {2, 0.5}, {{-50, 25}, {150, 25}, {150, 75}, {-50, 75}}},
      {"path_shift", {5, -5}, {{5, -5}, {105, -5}, {105, 95}, {5, 95}}},
  };
  for (const Case& c : cases) {
    // Each case gets a new path, as the transforms change it in place and would otherwise add up.
    double p = NewPath(square);
    std::vector<RValue> args = {R(p)};
    for (double a : c.args) args.push_back(R(a));
    Call(c.name, args);
    // Failures are raised inside the shared helper, so the trace is needed to tell which transform
    // was wrong.
    SCOPED_TRACE(c.name);
    ExpectPoints(p, c.want);
  }
}

TEST_F(PathBuiltins, CopiesAppendsAndTheirErrors) {
  double p = NewPath({{0, 0}, {10, 0}});
  // Appending a path to itself must add only the points it had at the start: two become four.
  Call("path_append", {R(p), R(p)});
  EXPECT_EQ(Real("path_get_number", {R(p)}), 4);
  double copy = Real("path_duplicate", {R(p)});
  EXPECT_EQ(copy, p + 1);
  EXPECT_EQ(Real("path_get_number", {R(copy)}), 4);
  double other = NewPath({{5, 5}});
  // Assigning replaces the single point and also carries over the closed setting, which the new
  // path did not have from its points.
  Call("path_assign", {R(other), R(Path_Find("pth_square"))});
  EXPECT_EQ(Real("path_get_number", {R(other)}), 4);
  EXPECT_EQ(Real("path_get_closed", {R(other)}), 1);
  EXPECT_TRUE(Errors().empty());

  struct Case {
    const char* builtin;
    std::vector<double> args;
    double result;  // -2: no result
    std::vector<std::string> errors;
  };
  // Assigning a path to itself reports two errors, the specific one first. The two deletes must
  // stay in this order: the first frees the copy, and the second then finds it gone.
  const Case cases[] = {
      {"path_assign", {p, p}, -2, {"ERROR: Can not assign a path to itself!", "Error assigning a path."}},
      {"path_assign", {p, 70}, -2, {"Error assigning a path."}},
      {"path_append", {70, p}, -2, {"Appending to non-existing path."}},
      {"path_append", {p, 70}, -2, {"Appending a non-existing path."}},
      {"path_duplicate", {70}, 0, {"Trying to duplicate non-existing path."}},
      {"path_delete", {copy}, 1, {}},
      {"path_delete", {copy}, 0, {"Trying to delete non-existing path."}},
  };
  for (const Case& c : cases) {
    // Starting each case with an empty list lets the comparison also prove that a successful call
    // reports nothing.
    Errors().clear();
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(R(a));
    RValue r = Call(c.builtin, args);
    if (c.result == -2) EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.builtin;
    else EXPECT_EQ(r.real, c.result) << c.builtin;
    EXPECT_EQ(Errors(), c.errors) << c.builtin;
  }
  EXPECT_EQ(Real("path_get_number", {R(p)}), 4);  // nothing above changed it
}

}  // namespace
}  // namespace restest
