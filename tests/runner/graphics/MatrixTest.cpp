// Matrix, frustum and world-transform built-ins, and the alpha-blend switch.
#include "DrawFixture.h"

#include "runner/graphics_api/Matrix.h"

namespace {

// Calls built-ins by their script names and checks what they return, report or draw. Each test
// starts with an empty world stack and an identity world matrix, because both are shared state
// that would otherwise carry over from the test before.
struct MatrixBuiltins : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        // Static, so registration happens once per run however many tests use the fixture.
        static bool registered = false;
        if (!registered) {
            Call("draw_set_alpha", {R(1)});  // registers the drawing families first
            Function_DisplayBuiltins_Init();
            registered = true;
        }
        GR_World_StackClear();
        GR_World_SetIdentity();
    }
    void TearDown() override {
        // Released before the base fixture shuts down. Arrays passed around in a test stay valid
        // until this point, so tests never clear a value themselves.
        for (RValue& v : held) RValue_Clear(&v);
        held.clear();
        DrawTest::TearDown();
    }
    // Keeps a value until the test ends, so arrays made or returned are released.
    RValue Hold(RValue v) {
        held.push_back(v);
        return v;
    }
    // Only the result is held here. An array passed as an argument must itself come from Array or
    // from an earlier Run, or nothing releases it.
    RValue Run(const char* name, std::vector<RValue> args) { return Hold(Call(name, std::move(args))); }
    std::vector<RValue> held;
    // Gives an empty list for anything but an array with at least one row, so a built-in that
    // fails shows up as an unequal comparison and not as a bad read. Only the first row is looked
    // at.
    static std::vector<double> Values(const RValue& v) {
        std::vector<double> out;
        if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
        const RefArrayRow& row = v.arr->rows[0];
        for (int i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
        return out;
    }
    RValue Array(const std::vector<double>& values) {
        RValue r = RValue_Undefined();
        grb::CreateArrayOfReals(r, int(values.size()), values.data());
        return Hold(r);
    }
    static std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
};

// Alpha 0.5 becomes 0x7F. With blending off, that alpha and the full red are written as they are;
// with blending on, the red is mixed with the black below and drops to about half.
TEST_F(MatrixBuiltins, AlphaBlendOffWritesTheSourceUnblended) {
    Run("draw_set_colour", {R(255)});
    Run("draw_set_alpha", {R(0.5)});
    Run("draw_enable_alphablend", {R(0)});
    EXPECT_EQ(g_States.GetRenderState(12), 0u);
    Run("draw_rectangle", {R(2), R(2), R(10), R(10), R(0)});
    EXPECT_EQ(Px(5, 5), 0x7FFF0000u);  // red at half alpha, the black below ignored
    Run("Tamsil_EnableAlphaBlend", {R(1)});
    Run("draw_rectangle", {R(20), R(20), R(28), R(28), R(0)});
    uint32_t blended = Px(24, 24);
    EXPECT_NE(blended, 0x7FFF0000u);
    // A bound and not an exact value, so the test does not depend on how the blend rounds.
    EXPECT_LT((blended >> 16) & 0xFF, 0xC0u);  // half red over black
    EXPECT_EQ(Run("draw_flush", {}).real, 0.0);
    EXPECT_EQ(Run("draw_texture_flush", {}).real, 0.0);
}

// The scales 2, 3, 4 and the translation 5, 6, 7 all differ, so swapped or transposed elements
// cannot go unnoticed.
TEST_F(MatrixBuiltins, SetThenGetRoundTripsEachSlot) {
    std::vector<double> m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    g_Transform.halfPixel = false;  // the projection slot otherwise gains the half-pixel offset
    for (int type = 0; type < 3; ++type) {
        Run("matrix_set", {R(type), Array(m)});
        EXPECT_EQ(Values(Run("matrix_get", {R(type)})), m) << type;
    }
    // Read directly, past the built-ins: if set and get both transposed, the round trip would
    // still match, but element 12 here would be 0 and not 5.
    float world[16];
    GR_D3D_GetTransform(kSlotWorld, world);
    EXPECT_EQ(world[12], 5.0f);
}

// Slot 2 is set to the identity first and read again after all the cases, so a rejected matrix_set
// that had written anything would show.
TEST_F(MatrixBuiltins, MatrixErrorsChangeNothing) {
    Run("matrix_set", {R(2), Array(Identity())});
    struct { const char* name; std::vector<RValue> args; const char* text; } cases[] = {
        {"matrix_get", {R(3)}, "Illegal matrix type"},
        {"matrix_get", {R(-1)}, "Illegal matrix type"},
        {"matrix_set", {R(2), Array({1, 2, 3})}, "Illegal matrix"},
        {"matrix_set", {R(2), R(7)}, "Illegal matrix"},
        {"matrix_build", {R(1)}, "Illegal argument count or type"},
        {"matrix_build_projection_perspective", {R(0), R(10), R(1), R(100)},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov", {R(60), R(0), R(1), R(100)},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_transform_vertex", {R(1), R(0), R(0), R(0)}, "Illegal argument type"},
        {"matrix_multiply", {R(1)}, "FATAL:Illegal argument count expected 2 got 1"},
        {"matrix_multiply", {R(1), Array(Identity())}, "FATAL:Illegal argument type expected array"},
        {"matrix_multiply", {Array({1}), Array(Identity())}, "FATAL:Illegal matrix expected array with 16 elements"},
    };
    for (auto& c : cases) {
        // Neighbouring cases expect the same text, so without this a case could pass on the report
        // of the one before.
        Reports::Lines().clear();
        Run(c.name, c.args);
        EXPECT_TRUE(Reports::Has(c.text)) << c.name << ": " << c.text;
    }
    EXPECT_EQ(Values(Run("matrix_get", {R(2)})), Identity());
}

TEST_F(MatrixBuiltins, BuildersAndVertexTransform) {
    EXPECT_EQ(Values(Run("matrix_build_identity", {})), Identity());
    std::vector<double> moved = Identity();
    // The translation sits in elements 12 to 14, the fourth row, which means a vertex is
    // multiplied as a row from the left. In a product, the left matrix is therefore applied first.
    moved[12] = 10, moved[13] = 20, moved[14] = 30;
    EXPECT_EQ(Values(Run("matrix_build", {R(10), R(20), R(30), R(0), R(0), R(0), R(1), R(1), R(1)})), moved);
    // The script angle is negated: 90 degrees about z takes (1, 0, 0) to (0, -1, 0).
    RValue rz = Run("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(90), R(1), R(1), R(1)});
    std::vector<double> p = Values(Run("matrix_transform_vertex", {rz, R(1), R(0), R(0)}));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], -1, 1e-6);
    EXPECT_NEAR(p[2], 0, 1e-6);
    // Translation by (1, 0, 0), then scaling by 2: the origin goes to (2, 0, 0).
    RValue t = Run("matrix_build", {R(1), R(0), R(0), R(0), R(0), R(0), R(1), R(1), R(1)});
    RValue s = Run("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(2), R(2), R(2)});
    RValue ts = Run("matrix_multiply", {t, s});
    EXPECT_EQ(Values(Run("matrix_transform_vertex", {ts, R(0), R(0), R(0)})), (std::vector<double>{2, 0, 0}));
    // A width of zero yields the identity and not a division by zero.
    EXPECT_EQ(Values(Run("matrix_build_projection_ortho", {R(0), R(10), R(1), R(100)})), Identity());
    std::vector<double> ortho = Values(Run("matrix_build_projection_ortho", {R(4), R(8), R(0), R(10)}));
    ASSERT_EQ(ortho.size(), 16u);
    // 2 divided by the width of 4; the next is 2 divided by the height of 8.
    EXPECT_FLOAT_EQ(ortho[0], 0.5f);
    EXPECT_FLOAT_EQ(ortho[5], 0.25f);
}

TEST_F(MatrixBuiltins, FrustumRejectsASphereOutsideOnePlane) {
    // Identity view, orthographic 20 x 20 with depth 0 to 10: the box |x| <= 10, |y| <= 10, 0 <= z <= 10.
    Run("matrix_set", {R(0), Array(Identity())});
    Run("matrix_set", {R(1), Run("matrix_build_projection_ortho", {R(20), R(20), R(0), R(10)})});
    // Must come after both matrices are set, since the planes are derived from them.
    EXPECT_EQ(Run("frustum_build", {}).real, 0.0);
    struct { double x, y, z, r, want; } cases[] = {
        {0, 0, 5, 1, 1}, {12, 0, 5, 1, 0}, {12, 0, 5, 3, 1}, {0, -13, 5, 2, 0}, {0, 0, 12, 1, 0}, {0, 0, -1, 2, 1},
    };
    // A sphere passes if any part reaches the box. At x 12, radius 1 ends at 11 and is rejected,
    // while radius 3 reaches 9 and passes; at z -1, radius 2 reaches 1 and passes.
    for (auto& c : cases)
        EXPECT_EQ(Run("frustum_test_sphere", {R(c.x), R(c.y), R(c.z), R(c.r)}).real, c.want)
            << c.x << "," << c.y << "," << c.z << " r " << c.r;
}

// The push saves the translation, then the scaling is applied after it: (1, 1, 1) moves to (4, 5,
// 6) and doubles to (8, 10, 12). The pop brings the saved matrix back, so the same vertex gives
// (4, 5, 6) again.
TEST_F(MatrixBuiltins, WorldTransformStackRoundTrip) {
    EXPECT_EQ(Run("d3d_transform_stack_empty", {}).real, 1.0);
    EXPECT_EQ(Run("d3d_transform_stack_pop", {}).real, 0.0);
    Run("d3d_transform_set_translation", {R(3), R(4), R(5)});
    EXPECT_EQ(Run("d3d_transform_stack_push", {}).real, 1.0);
    Run("d3d_transform_add_scaling", {R(2), R(2), R(2)});
    EXPECT_EQ(Values(Run("d3d_transform_vertex", {R(1), R(1), R(1)})), (std::vector<double>{8, 10, 12}));
    EXPECT_EQ(Run("d3d_transform_stack_pop", {}).real, 1.0);
    EXPECT_EQ(Values(Run("d3d_transform_vertex", {R(1), R(1), R(1)})), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(Run("d3d_transform_stack_empty", {}).real, 1.0);
    // 51 pushes fit, the 52nd fails; a pop on an empty stack leaves the world as it was.
    for (int i = 0; i < 51; ++i) EXPECT_EQ(Run("d3d_transform_stack_push", {}).real, 1.0) << i;
    EXPECT_EQ(Run("d3d_transform_stack_push", {}).real, 0.0);
    Run("d3d_transform_stack_clear", {});
    Run("d3d_transform_set_identity", {});
    EXPECT_EQ(Run("d3d_transform_stack_pop", {}).real, 0.0);
    EXPECT_EQ(Values(Run("matrix_get", {R(2)})), Identity());
}

// Covers the matrix stack, which is separate from the world transform stack. Each test starts with
// a cleared stack and no reports, so a test can require that nothing at all was reported.
struct MatrixStackBuiltins : MatrixBuiltins {
    void SetUp() override {
        MatrixBuiltins::SetUp();
        int32_t index = -1;
        // The built-ins stay registered between tests, so they are looked up first and added only
        // when not found.
        if (!Function_Find("matrix_stack_push", &index)) Function_MatrixStack_Init();
        Run("matrix_stack_clear", {});
        Reports::Lines().clear();
    }
    std::vector<double> Top() { return Values(Run("matrix_stack_top", {})); }
    // Empty means that only the bottom matrix is left; Top still returns that one.
    double Empty() { return Run("matrix_stack_is_empty", {}).real; }
    static std::vector<double> Translation() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}; }
    static std::vector<double> Scaling() { return {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}; }
};

// A push without an argument repeats the top, set replaces it, and a push with an argument puts
// argument times top on the stack, leaving the old top below for the pop.
TEST_F(MatrixStackBuiltins, PushMultipliesTheArgumentOnTheLeftAndPopsBackToTheBottom) {
    EXPECT_EQ(Empty(), 1.0);
    EXPECT_EQ(Top(), Identity());
    Run("matrix_stack_push", {});
    EXPECT_EQ(Empty(), 0.0);
    Run("matrix_stack_set", {Array(Translation())});
    Run("matrix_stack_push", {Array(Scaling())});
    // scaling . translation keeps the translation row; the other order would scale it.
    EXPECT_EQ(Top(), (std::vector<double>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}));
    Run("matrix_stack_pop", {});
    EXPECT_EQ(Top(), Translation());
    Run("matrix_stack_multiply", {Array(Scaling())});
    // Multiply also takes its argument on the left. In the other order the translation would be
    // scaled and this element would be 10.
    EXPECT_EQ(Top()[12], 5.0);
    Run("matrix_stack_pop", {});
    // One level was left, so this second pop already goes below the bottom; it must leave an empty
    // stack with the identity and report nothing.
    Run("matrix_stack_pop", {});
    EXPECT_EQ(Empty(), 1.0);
    EXPECT_EQ(Top(), Identity());
    // A pop below the bottom resets it, even after a set.
    Run("matrix_stack_set", {Array(Translation())});
    Run("matrix_stack_pop", {});
    EXPECT_EQ(Top(), Identity());
    EXPECT_TRUE(Reports::Lines().empty());
}

// The refused push must neither multiply its scaling into the top nor count as a level. The pops
// prove the count: after 49 one level is left, and the 50th empties the stack.
TEST_F(MatrixStackBuiltins, FiftyPushesFitAndTheNextIsRefused) {
    for (int i = 0; i < 50; ++i) Run("matrix_stack_push", {});
    EXPECT_TRUE(Reports::Lines().empty());
    Run("matrix_stack_push", {Array(Scaling())});
    EXPECT_TRUE(Reports::Has("matrix_stack_push() - stack is full"));
    EXPECT_EQ(Top(), Identity());
    for (int i = 0; i < 49; ++i) Run("matrix_stack_pop", {});
    EXPECT_EQ(Empty(), 0.0);
    Run("matrix_stack_pop", {});
    EXPECT_EQ(Empty(), 1.0);
}

TEST_F(MatrixStackBuiltins, ArgumentErrorsChangeNothing) {
    struct { const char* name; std::vector<RValue> args; const char* text; } cases[] = {
        {"matrix_stack_push", {R(7)}, "matrix_stack_push() - argument must be matrix"},
        {"matrix_stack_push", {Array({1, 2, 3})}, "matrix_stack_multiply() - matrix not valid"},
        {"matrix_stack_multiply", {R(7)}, "matrix_stack_multiply() - argument must be matrix"},
        {"matrix_stack_set", {R(1)}, "matrix_stack_set() - expects matrix"},
        {"matrix_stack_set", {}, "matrix_stack_set() - expects matrix"},
        {"matrix_stack_set", {Array({1})}, "matrix_stack_set() - Illegal matrix"},
    };
    for (auto& c : cases) {
        Reports::Lines().clear();
        Run(c.name, c.args);
        EXPECT_TRUE(Reports::Has(c.text)) << c.name << ": " << c.text;
        // A push with a bad matrix must not leave a new level behind, so emptiness is checked as
        // well as the top.
        EXPECT_EQ(Empty(), 1.0) << c.name;
        EXPECT_EQ(Top(), Identity()) << c.name;
    }
}

}  // namespace
