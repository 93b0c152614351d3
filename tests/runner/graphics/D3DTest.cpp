// Legacy 3D built-ins on the software device: mode switches, vertex colours, the assembler's splits,
// shape tessellation, depth-tested blocks, lights and the light table.
#include "D3DFixture.h"

#include <algorithm>
#include <cmath>

#include "runner/graphics/Graphics_D3D.h"
#include "runner/graphics_api/Lights.h"

namespace {

// Adds the light built-ins to the 3D fixture and starts each test with reset lights and no texture
// repeat. The modes set through the d3d_ calls live in the shared device state, so TearDown turns
// them back one by one before the base fixture shuts down.
struct Legacy3D : D3DTest {
    void SetUp() override {
        D3DTest::SetUp();
        static bool lights = false;
        if (!lights) {
            // The static flag keeps this to one registration for the whole run, as the built-ins
            // stay registered between tests.
            Function_Light_Init(true);  // the version-2 names as well
            lights = true;
        }
        GR_Light_Reset();
        GR_Texture_SetRepeat(false);
    }
    void TearDown() override {
        // This goes first because a recorder may still point at a local of a test that has ended,
        // and the calls below must not reach it.
        GR_3D_SetRecorder(nullptr, nullptr);
        Run("d3d_end", {});
        Run("d3d_set_lighting", {R(0)});
        Run("d3d_set_culling", {R(0)});
        Run("d3d_set_shading", {R(1)});
        for (int i = 0; i < 8; ++i) GR_Light_Enable(i, false);
        D3DTest::TearDown();
    }
    // Drawing is batched, so pending vertices are flushed before the pixels are copied; the copy
    // stays valid while later drawing changes the target.
    std::vector<uint32_t> Frame() {
        BatchFlush();
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        return std::vector<uint32_t>(t->Pixels(), t->Pixels() + size_t(kSize) * kSize);
    }
    // Flushes first so that shapes still waiting are drawn before the clear and wiped by it, not
    // drawn on top of it afterwards.
    void ClearAll() {
        BatchFlush();
        GR_D3D_Clear(kBlack, 1.0f, 0, 3);
    }
    // Swaps red and blue, since the stored vertex has red in the third byte and the built-in
    // expects it in the lowest: 0x123456 is passed as 0x563412. Texture coordinates are not passed
    // on.
    void Vertex(const D3DVertex& v) {
        Run("d3d_vertex_normal_colour", {R(v.x), R(v.y), R(v.z), R(v.nx), R(v.ny), R(v.nz),
                                         R(double(((v.colour >> 16) & 0xFF) | (v.colour & 0xFF00) | ((v.colour & 0xFF) << 16))),
                                         R(1)});
    }
};

// What each primitive end handed over: (kind, vertex count).
struct Recorded {
    std::vector<std::pair<int, int>> parts;
    // Static so that it fits a plain callback; the Recorded object travels in the user pointer and
    // must outlive the time the recorder is set.
    static void Record(int kind, int count, const D3DVertex*, void* user) {
        static_cast<Recorded*>(user)->parts.push_back({kind, count});
    }
};

TEST_F(Legacy3D, StartingTwiceFlushesOnce) {
    Run("draw_rectangle", {R(1), R(1), R(4), R(4), R(0)});
    uint64_t calls = g_GfxDevice->Stats().drawCalls;
    EXPECT_EQ(Num("d3d_start"), 1);
    // The rectangle was still in the batch. Entering 3D has to flush it first, or it would be
    // drawn with the 3D states.
    EXPECT_EQ(g_GfxDevice->Stats().drawCalls, calls + 1);
    EXPECT_EQ(g_States.GetRenderState(1), 1u);
    // This rectangle is queued while 3D is already on. The second start changes nothing and so
    // must not flush; d3d_end is what sends it out.
    Run("draw_rectangle", {R(1), R(1), R(4), R(4), R(0)});
    EXPECT_EQ(Num("d3d_start"), 1);
    EXPECT_EQ(g_GfxDevice->Stats().drawCalls, calls + 1);  // the pending rectangle waits
    EXPECT_EQ(Num("d3d_end"), 1);
    EXPECT_EQ(g_GfxDevice->Stats().drawCalls, calls + 2);
    EXPECT_EQ(g_States.GetRenderState(1), 0u);
}

TEST_F(Legacy3D, VertexColourForms) {
    struct Case {
        const char* name;
        std::vector<double> args;
        uint32_t drawColour;
        uint32_t stored;
    };
    // The two paths change different channels. A colour argument gets bit 0 set while red is still
    // lowest, so 0 is stored with red 0x01. The drawing colour has bit 0 cleared after the swap to
    // ARGB, so blue 0xFF is stored as 0xFE. An alpha of 0.5 becomes 0x7F.
    const Case cases[] = {
        {"d3d_vertex_colour", {1, 2, 3, 0, 1}, 0xFFFFFF, 0xFF010000u},           // bit 0 of the colour set
        {"d3d_vertex", {1, 2, 3}, 0x000000, 0xFF000000u},                         // the drawing colour, bit 0 clear
        {"d3d_vertex", {1, 2, 3}, 0xFF0000, 0xFF0000FEu},
        {"d3d_vertex_texture_colour", {1, 2, 3, 0.5, 0.25, 0xFF0000, 0.5}, 0, 0x7F0100FFu},
    };
    for (const Case& c : cases) {
        GR_Draw_SetColour(int32_t(c.drawColour));
        // Each begin empties the store, so the vertex added by this row is the only one and has
        // index 0, even though no primitive is ended in between.
        Run("d3d_primitive_begin", {R(4)});
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(R(d));
        Run(c.name, args);
        EXPECT_EQ(GR_3D_Count(), 1);
        EXPECT_EQ(GR_3D_StoredVertex(0).colour, c.stored) << c.name;
        EXPECT_EQ(GR_3D_StoredVertex(0).z, 3.0f);
    }
    Run("d3d_primitive_begin", {R(1)});
    Run("d3d_vertex_normal_texture", {R(1), R(2), R(3), R(0), R(0), R(-1), R(0.5), R(0.75)});
    const D3DVertex& v = GR_3D_StoredVertex(0);
    EXPECT_EQ(v.nz, -1.0f);
    EXPECT_EQ(v.u, 0.5f);
    EXPECT_EQ(v.v, 0.75f);
}

TEST_F(Legacy3D, TriangleListsSplitOnATriangleBoundary) {
    uint64_t prims = Primitives();
    Run("d3d_primitive_begin", {R(4)});
    // 1000 vertices are 333 triangles and one vertex over. The split draws 999 and carries the
    // last one on; cutting at any other count would tear a triangle apart. All points are on one
    // line, as only the counts matter.
    for (int i = 0; i < 1000; ++i) Run("d3d_vertex", {R(i % 3), R(0), R(0)});
    EXPECT_EQ(GR_3D_Count(), 1);
    EXPECT_EQ(Primitives() - prims, 333u);
    Run("d3d_primitive_end", {});
    EXPECT_EQ(Primitives() - prims, 333u);  // the one left over is no triangle
}

TEST_F(Legacy3D, KindsOutsideOneToSixDrawNothing) {
    uint64_t prims = Primitives();
    // Covers both sides of the valid range. The 2500 vertices are far more than the list test
    // above needed for a split, so a full store is reached for these kinds too and must not run
    // past its size.
    for (int kind : {0, 7, -3}) {
        Run("d3d_primitive_begin", {R(kind)});
        for (int i = 0; i < 2500; ++i) Run("d3d_vertex", {R(i % 32), R(i % 7), R(0)});
        EXPECT_LE(GR_3D_Count(), kD3DStoreSize);
        Run("d3d_primitive_end", {});
    }
    EXPECT_EQ(Primitives(), prims);
}

// Long strips and fans drawn through the store's seams give the pixels of the same primitive drawn whole,
// with culling on so that a wrong winding shows.
TEST_F(Legacy3D, StripsAndFansKeepShapeAndWindingAcrossSplits) {
    struct Case {
        int kind;
        int count;
    };
    // Every other triangle of a strip is wound the opposite way, so a split after an odd number of
    // vertices would turn the rest over and culling would drop it. A fan needs its first vertex
    // repeated in each new part.
    for (const Case& c : {Case{5, 1001}, Case{5, 2003}, Case{6, 2000}}) {
        std::vector<D3DVertex> v(size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            float x, y;
            if (c.kind == 5) {
                // The strip zigzags between a top edge at y 4 to 8 and a bottom edge at 28,
                // sweeping x from 0 to 30 again and again.
                x = float(i % 16) * 2.0f;
                y = (i % 2) ? 28.0f : 4.0f + float(i % 5);
            } else {
                double a = double(i) * 0.0137;
                // Vertex 0 is the centre and the rest run round a circle of radius 15. 2000 steps
                // of 0.0137 are about 27 radians, so the fan goes round more than four times and
                // its later parts cover the earlier ones.
                x = i == 0 ? 16.0f : float(16 + 15 * std::cos(a));
                y = i == 0 ? 16.0f : float(16 + 15 * std::sin(a));
            }
            // Multiplying the index scatters the colours, so neighbours differ and a lost or
            // repeated vertex shows in the pixels. The shift binds before the or, which keeps
            // alpha at 0xFF.
            uint32_t colour = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
            v[size_t(i)] = D3DVertex{x, y, 0, 0, 0, -1, colour | 0x00010000u, 0, 0};  // as a colour argument stores it
        }
        Run("d3d_set_culling", {R(1)});
        ClearAll();
        BatchFlush();
        // The reference skips the store and asks the batch for the whole primitive in one piece.
        // 36 is the size of a D3DVertex: eight floats and a 4-byte colour.
        void* room = BatchAllocVerts(c.kind, nullptr, 36, c.count);
        std::memcpy(room, v.data(), v.size() * sizeof(D3DVertex));
        std::vector<uint32_t> whole = Frame();
        ClearAll();
        Run("d3d_primitive_begin", {R(c.kind)});
        for (const D3DVertex& d : v) Vertex(d);
        Run("d3d_primitive_end", {});
        std::vector<uint32_t> split = Frame();
        // Two black frames would also compare equal, so the reference must have lit some pixels.
        int lit = 0;
        for (uint32_t p : whole) lit += p != kBlack;
        EXPECT_GT(lit, 20) << c.kind;
        EXPECT_EQ(split, whole) << c.kind << " " << c.count;
    }
}

TEST_F(Legacy3D, ShapeTessellation) {
    struct Case {
        const char* name;
        double steps;
        std::vector<std::pair<int, int>> parts;
    };
    // With 24 steps the ellipsoid is 12 bands, each a strip of 2 * (24 + 1) = 50 vertices.
    std::vector<std::pair<int, int>> ellipsoid(12, {5, 50});
    // A cap is a fan of steps + 2 vertices and a side is a strip of 2 * (steps + 1). The
    // cylinder's 5 and 8 therefore mean that 2 steps were raised to 3, and its 130 and 258 that
    // 500 were lowered to 128. A block is 6 faces of 2 triangles, 36 vertices.
    const Case cases[] = {
        {"d3d_draw_cylinder", 2, {{6, 5}, {5, 8}, {6, 5}}},
        {"d3d_draw_cylinder", 500, {{6, 130}, {5, 258}, {6, 130}}},
        {"d3d_draw_cone", 4, {{5, 10}, {6, 6}}},
        {"d3d_draw_ellipsoid", 24, ellipsoid},
        {"d3d_draw_block", 0, {{4, 36}}},
        {"d3d_draw_wall", 0, {{6, 4}}},
        {"d3d_draw_floor", 0, {{6, 4}}},
    };
    for (const Case& c : cases) {
        Recorded rec;
        GR_3D_SetRecorder(Recorded::Record, &rec);
        std::vector<RValue> args{R(0), R(0), R(0), R(8), R(8), R(8), R(-1), R(1), R(1)};
        std::string name = c.name;
        // Cylinder and cone take one more argument ahead of the step count, while block, wall and
        // floor stop after the nine common ones.
        if (name == "d3d_draw_cylinder" || name == "d3d_draw_cone") args.push_back(R(1));
        if (name != "d3d_draw_block" && name != "d3d_draw_wall" && name != "d3d_draw_floor") args.push_back(R(c.steps));
        Run(c.name, args);
        // Must be removed within the loop body, because rec goes out of scope at the end of each
        // round.
        GR_3D_SetRecorder(nullptr, nullptr);
        EXPECT_EQ(rec.parts, c.parts) << c.name << " " << c.steps;
    }
}

TEST_F(Legacy3D, ZeroLengthWallDrawsNothingAndKeepsRepeat) {
    // Both settings are tried, so a shape that simply leaves repeat on, or off, fails in one of
    // the two rounds.
    for (bool repeat : {false, true}) {
        GR_Texture_SetRepeat(repeat);
        BatchFlush();
        uint64_t calls = g_GfxDevice->Stats().drawCalls;
        Run("d3d_draw_wall", {R(5), R(5), R(0), R(5), R(5), R(10), R(-1), R(1), R(1)});
        // The floor runs from y 0 to 10 but has the same x at both ends, so it has no area either.
        Run("d3d_draw_floor", {R(5), R(0), R(5), R(5), R(10), R(5), R(-1), R(1), R(1)});
        EXPECT_EQ(g_GfxDevice->Stats().drawCalls, calls);
        EXPECT_EQ(GR_Texture_GetRepeat(), repeat);
        Run("d3d_draw_wall", {R(5), R(5), R(0), R(9), R(5), R(10), R(-1), R(1), R(1)});
        EXPECT_EQ(GR_Texture_GetRepeat(), repeat);  // put back after drawing
    }
}

TEST_F(Legacy3D, DepthTestedBlocksDrawTheSameInEitherOrder) {
    // Red spans z 0 to 10 and blue 5 to 15. The smaller z is nearer, so red wins where they
    // overlap, whichever is drawn first.
    auto red = [&] {
        GR_Draw_SetColour(0x0000FF);
        Run("d3d_draw_block", {R(4), R(4), R(0), R(20), R(20), R(10), R(-1), R(1), R(1)});
    };
    auto blue = [&] {
        GR_Draw_SetColour(0xFF0000);
        Run("d3d_draw_block", {R(12), R(12), R(5), R(28), R(28), R(15), R(-1), R(1), R(1)});
    };
    Run("d3d_start", {});
    ClearAll();
    red();
    blue();
    std::vector<uint32_t> first = Frame();
    ClearAll();
    blue();
    red();
    EXPECT_EQ(Frame(), first);
    // Right and bottom edges are exclusive: red ends at pixel 19, so (20, 20) is already blue, and
    // blue ends at 27. The blue reads 0xFE because the drawing colour loses its lowest bit.
    const struct {
        int x, y;
        uint32_t colour;
    } points[] = {{16, 16, kRedARGB}, {19, 19, kRedARGB}, {20, 20, 0xFF0000FEu}, {27, 12, 0xFF0000FEu},
                  {4, 4, kRedARGB},   {3, 3, kBlack},     {28, 28, kBlack}};
    for (auto& p : points) EXPECT_EQ(Px(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Legacy3D, UnknownTextureHandlesDrawUntextured) {
    GR_Draw_SetColour(0x00FF00);
    // The number belongs to no texture made here; the triangle must still appear, in the plain
    // vertex colour.
    Run("d3d_primitive_begin_texture", {R(4), RValue_Real(987654321.0)});
    Run("d3d_vertex_texture", {R(0), R(0), R(0), R(0), R(0)});
    Run("d3d_vertex_texture", {R(16), R(0), R(0), R(1), R(0)});
    Run("d3d_vertex_texture", {R(0), R(16), R(0), R(0), R(1)});
    Run("d3d_primitive_end", {});
    EXPECT_EQ(Px(2, 2), 0xFF00FF00u);
}

// One triangle facing the viewer (normal -z), drawn flat in white under the lights set up.
uint32_t LitFacePixel(Legacy3D& t, double nz) {
    t.ClearAll();
    GR_Draw_SetColour(0xFFFFFF);
    t.Run("d3d_primitive_begin", {R(4)});
    t.Run("d3d_vertex_normal", {R(8), R(8), R(0), R(0), R(0), R(nz)});
    t.Run("d3d_vertex_normal", {R(30), R(8), R(0), R(0), R(0), R(nz)});
    t.Run("d3d_vertex_normal", {R(8), R(30), R(0), R(0), R(0), R(nz)});
    t.Run("d3d_primitive_end", {});
    // (10, 10) is inside the triangle and close to its first corner at (8, 8), whose lighting
    // gives the colour of the whole face under flat shading.
    return t.Px(10, 10);
}

TEST_F(Legacy3D, LightsShadeFacesPerVertex) {
    Run("d3d_set_lighting", {R(1)});
    Run("d3d_set_shading", {R(0)});
    Run("d3d_light_define_ambient", {R(0x000000)});
    // The light travels along +z, so a face with normal -z looks straight into it and gets the
    // full colour, while +z gets none.
    Run("d3d_light_define_direction", {R(0), R(0), R(0), R(1), R(0xFFFFFF)});
    Run("d3d_light_enable", {R(0), R(1)});
    EXPECT_EQ(LitFacePixel(*this, -1), 0xFFFFFFFEu);  // turned to the light
    EXPECT_EQ(LitFacePixel(*this, 1), kBlack);        // turned away, no ambient
    Run("d3d_light_define_ambient", {R(0x404040)});
    EXPECT_EQ(LitFacePixel(*this, 1), 0xFF404040u);
    Run("d3d_light_define_ambient", {R(0)});
    // The first light goes off so that the point light below is measured alone.
    Run("d3d_light_enable", {R(0), R(0)});
    struct Case {
        double range;
        uint32_t pixel;
    };
    // A red point light 10 above the first vertex: attenuation 1 / (1 + 10 / range), none beyond the range.
    for (const Case& c : {Case{15, 0xFF990000u}, Case{5, kBlack}}) {
        // The light is 10 away from the first vertex. With range 15 the factor is 1 / (1 + 10 /
        // 15) = 0.6, and 0.6 * 255 = 153 is 0x99 in red; range 5 does not reach the vertex at all.
        Run("d3d_light_define_point", {R(1), R(8), R(8), R(-10), R(c.range), R(0x0000FF)});
        Run("d3d_light_enable", {R(1), R(1)});
        EXPECT_EQ(LitFacePixel(*this, -1), c.pixel) << c.range;
    }
    Run("d3d_set_lighting", {R(0)});
    // With lighting off the normal is ignored, so even the face turned away shows its white, with
    // the lowest bit cleared.
    EXPECT_EQ(LitFacePixel(*this, 1), 0xFFFFFFFEu);  // unlit: the vertex colour
}

TEST_F(Legacy3D, LightTableAndItsReports) {
    Run("draw_light_define_direction", {R(0), R(0), R(0), R(-2), R(0xFFFFFF)});
    std::vector<double> got;
    RValue a = Run("draw_light_get", {R(0)});
    ASSERT_EQ(a.Kind(), VALUE_ARRAY);
    for (int i = 0; i < a.arr->rows[0].length; ++i) got.push_back(a.arr->rows[0].items[i].real);
    // Item 0 is the enabled flag and item 1 the kind, 0 for a direction and 1 for a point. The z
    // of -2 is scaled to unit length and reported with its sign turned, as 1, while the device
    // keeps -1. The colour gains full alpha, 0xFFFFFFFF.
    EXPECT_EQ(got, (std::vector<double>{0, 0, 0, 0, 1, 1, 4294967295.0}));
    zb::gfx::Light light;
    g_GfxDevice->GetLight(0, &light);
    EXPECT_EQ(light.direction[2], -1.0f);
    EXPECT_EQ(light.diffuse[0], 1.0f);

    Run("draw_light_define_point", {R(3), R(1), R(2), R(3), R(50), R(0x0000FF)});
    Run("draw_light_enable", {R(3), R(1)});
    RValue p = Run("draw_light_get", {R(3)});
    ASSERT_EQ(p.Kind(), VALUE_ARRAY);
    const RefArrayRow& row = p.arr->rows[0];
    EXPECT_EQ(row.items[0].real, 1);
    EXPECT_EQ(row.items[1].real, 1);
    EXPECT_EQ(row.items[5].real, 50);
    // This is 0xFF0000FF, the script's red with full alpha added.
    EXPECT_EQ(row.items[6].real, 4278190335.0);
    EXPECT_TRUE(g_GfxDevice->IsLightEnabled(3));

    // Ambient starts as opaque white after the reset, but a value set later reads back just as
    // given, without alpha.
    EXPECT_EQ(Num("draw_light_get_ambient"), 4294967295.0);
    Run("draw_light_define_ambient", {R(0x102030)});
    EXPECT_EQ(Num("draw_light_get_ambient"), double(0x102030));
    // The device wants red in the third byte, so 0x102030 arrives there as 0x00302010.
    EXPECT_EQ(g_GfxDevice->GetRenderState(zb::gfx::RS_AMBIENT), 0x00302010u);
    Run("draw_set_lighting", {R(1)});
    EXPECT_EQ(Num("draw_get_lighting"), 1);
    Run("draw_set_lighting", {R(0)});
    // Drops anything reported so far, as the checks below compare the complete list and expect
    // exactly one line.
    TakeReports();

    // 8 and -1 are the nearest indices outside the table on either side.
    const std::pair<std::vector<double>, std::string> errors[] = {
        {{8, 0, 0, 1, 0}, "Light index out of range - must be between 0 and 7 (inclusive)"},
        {{-1, 0, 0, 1, 0}, "Light index out of range - must be between 0 and 7 (inclusive)"},
    };
    for (auto& [args, report] : errors) {
        Run("d3d_light_define_direction", {R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4])});
        EXPECT_EQ(TakeReports(), std::vector<std::string>{report});
    }
    Run("d3d_light_enable", {R(8), R(1)});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Light index out of range - must be between 0 and 7 (inclusive)"});
    EXPECT_EQ(g_Lights.enabled[0], 0.0f);  // index 8 did not wrap onto light 0
    // The getter words its range report differently from the define and enable calls, so it is
    // checked on its own.
    Run("draw_light_get", {R(8)});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"draw_light_get() - light index out of range"});
    Run("draw_light_get", {R(1), R(2)});
    EXPECT_EQ(TakeReports(),
              std::vector<std::string>{"draw_light_get() - wrong number of arguments - should take light index"});
}

} // namespace

namespace {

// The legacy projections on a 384 x 216 frame, checked by the pixels they light.
struct Projection3D : Legacy3D {
    // The frame scales a 640 x 480 area by 0.6 across and 0.45 down; the unequal factors make a
    // mix-up of the axes visible.
    static constexpr int kWidth = 384, kHeight = 216;
    // The base SetUp has already begun a frame on its own device, so that frame is ended and the
    // device shut down before one of the new size is created. The clear then gives the tests a
    // black target to measure against.
    void SetUp() override {
        Legacy3D::SetUp();
        GR_D3D_EndFrame(false);
        GR_D3D_Shutdown();
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_D3D_Clear(kBlack, 1.0f, 0, 3);
    }
    // The smallest rectangle holding every pixel of the colour, as x0, y0, x1, y1 (-1s for none).
    std::vector<int> Lit(uint32_t colour) {
        // Shapes still in the batch would be missed, so they are drawn before the scan.
        BatchFlush();
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        std::vector<int> box = {-1, -1, -1, -1};
        for (int y = 0; y < t->Height(); ++y)
            for (int x = 0; x < t->Width(); ++x) {
                if (t->Pixels()[y * t->Width() + x] != colour) continue;
                // The first match has to seed the box, since taking the minimum with the starting
                // -1 would stay at -1.
                if (box[0] < 0) box = {x, y, x, y};
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box;
    }
    // Does not flush, so it counts only what has already reached the target; call Lit first, as
    // the test below does.
    int Count(uint32_t colour) {
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        return int(std::count(t->Pixels(), t->Pixels() + size_t(t->Width()) * t->Height(), colour));
    }
};

TEST_F(Projection3D, OrthoMapsTheRoomAreaOntoTheFrame) {
    Run("d3d_start", {});
    Run("d3d_set_projection_ortho", {R(0), R(0), R(640), R(480), R(0)});
    GR_Draw_SetColour(0x0000FF);
    Run("d3d_draw_block", {R(100), R(50), R(0), R(140), R(90), R(10), R(-1), R(1), R(1)});
    // x: 100 and 140 times 384 / 640 are 60 and 84; y: 50 and 90 times 216 / 480 are 22.5 and 40.5.
    EXPECT_EQ(Lit(kRedARGB), (std::vector<int>{60, 22, 83, 39}));
    // A pixel is lit when its centre is inside: row 22 has its centre at 22.5, on the top edge,
    // and counts, while row 40 at 40.5 is on the bottom edge and does not. That leaves rows 22 to
    // 39 and columns 60 to 83, and a full count rules out holes.
    EXPECT_EQ(Count(kRedARGB), 24 * 18);  // the whole rectangle, nothing else
}

}  // namespace
