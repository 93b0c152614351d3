// Colour and tile built-ins, the PNG writer and surface saving.
#include "DrawFixture.h"

#include "runner/assets/Background_Main.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

using Builtins = DrawTest;

// A script colour packs red in the low byte, green in the next and blue in the third, so (255,
// 128, 0) is 255 + 128 * 256 = 33023, and the getters take the same number apart again.
TEST_F(Builtins, ColourArithmetic) {
    // The rows for 300 and -1 fix the unguarded ends: a red of 300 is neither clamped nor masked
    // to a byte, and the colour -1 comes back from every getter as -1 instead of 255.
    struct { const char* name; std::vector<double> args; double want; } cases[] = {
        {"make_colour_rgb", {255, 128, 0}, 33023},
        {"make_color_rgb", {300, 0, 0}, 300},
        {"colour_get_red", {33023}, 255},
        {"colour_get_green", {33023}, 128},
        {"colour_get_blue", {33023}, 0},
        {"colour_get_red", {-1}, -1},
        {"colour_get_green", {-1}, -1},
        {"color_get_blue", {-1}, -1},
    };
    for (auto& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(R(d));
        EXPECT_EQ(Call(c.name, args).real, c.want) << c.name;
    }
}

TEST_F(Builtins, ArgumentReadsMatchTheGetters) {
    // The drawing families read real arguments in place: every argument reads as the getters read it, with
    // the same reports, at the edges of the float and int32 ranges too.
    const double inf = std::numeric_limits<double>::infinity();
    // The values sit on both sides of each conversion limit. 0x1.fffffe8p+127 still rounds down to
    // the largest float, while 0x1.ffffffp+127 is halfway and rounds to infinity. 2147483647.9 and
    // -2147483648.9 truncate into the int32 range, and 2147483648.0 and -2147483649.0 fall just
    // outside it.
    std::vector<RValue> values = {
        R(0), R(-0.0), R(1.5), R(-2.75), R(0x1.fffffep+126), R(0x1p+127), R(-0x1p+127), R(0x1.fffffe8p+127),
        R(0x1.ffffffp+127), R(1e300), R(-1e300), R(inf), R(-inf), R(std::nan("")), R(2147483647.9), R(2147483648.0),
        R(-2147483648.9), R(-2147483649.0), RValue_Int32(-7), RValue_Int64(int64_t(1) << 40), RValue_Bool(true),
        RValue_Undefined()};
    RValue text = RValue_Undefined();
    RValue::SetString(&text, "12");
    values.push_back(text);
    // With argc 0 the pointer is still valid but index 0 counts as a missing argument, so that
    // path is compared too.
    for (size_t i = 0; i < values.size(); ++i)
        for (int32_t argc : {1, 0}) {
            RValue* a = &values[i];
            // Both sides start from an empty report list and read the float first, then the
            // integer, because the lists are compared entry by entry and in order.
            Reports::Lines().clear();
            float f = grb::F(a, argc, 0);
            int32_t n = grb::I(a, argc, 0);
            std::vector<std::string> fast = Reports::Lines();
            Reports::Lines().clear();
            float fWant = Arg_GetFloat(a, argc, 0);
            int32_t nWant = Arg_GetInt32(a, argc, 0);
            // The bits are compared, not the values: a NaN is unequal to itself, and -0.0 would
            // pass as equal to 0.0.
            EXPECT_EQ(std::memcmp(&f, &fWant, sizeof f), 0) << i << " argc " << argc << ": " << f << " for " << fWant;
            EXPECT_EQ(n, nWant) << i << " argc " << argc;
            EXPECT_EQ(fast, Reports::Lines()) << i << " argc " << argc;
        }
    RValue_Clear(&text);
}

TEST_F(Builtins, StateSwitches) {
    Call("draw_set_swf_aa_level", {R(2)});
    // Levels outside 0 to 1 are pulled to the nearer end, so 2 reads back as 1 and -1 as 0.
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}).real, 1.0);
    Call("draw_set_swf_aa_level", {R(-1)});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}).real, 0.0);
    Call("draw_set_colour_write_enable", {R(1), R(0), R(1), R(0)});
    // Each channel flag is one bit of the mask: the first and third on give 1 + 4 = 5.
    EXPECT_EQ(g_States.GetRenderState(24), 5u);
    Call("draw_set_blend_mode", {R(9)});
    // The unknown mode 9 must end with the pair 5 and 6 in states 6 and 7. Mode 1 then changes
    // state 7 to 2, which shows that the switch really reaches the state table.
    EXPECT_EQ(g_States.GetRenderState(6), 5u);
    EXPECT_EQ(g_States.GetRenderState(7), 6u);
    Call("draw_set_blend_mode", {R(1)});
    EXPECT_EQ(g_States.GetRenderState(7), 2u);
    Call("draw_set_blend_mode", {R(0)});
    Call("draw_set_alpha", {R(0.5)});
    // Alpha is kept as a byte: 0.5 * 255 = 127.5 is cut to 127, so the value read back is about
    // 0.498 and not 0.5.
    EXPECT_NEAR(Call("draw_get_alpha", {}).real, 127.0 / 255.0, 1e-6);
}

TEST_F(Builtins, OutlineFlagsReadAboveZeroOrAboveHalf) {
    Call("draw_set_colour", {R(255)});
    // draw_triangle's outline counts 0.3 as true: only the edges are lit.
    Call("draw_triangle", {R(2), R(2), R(20), R(2), R(2), R(20), R(0.3)});
    // (6, 6) lies well inside the triangle, away from all three edges, so it stays black unless
    // the shape is filled.
    EXPECT_EQ(Px(6, 6), kBlack);
    // draw_rectangle's outline needs more than 0.5: 0.3 fills.
    Call("draw_rectangle", {R(24), R(24), R(28), R(28), R(0.3)});
    EXPECT_EQ(Px(26, 26), kRedARGB);
}

TEST_F(Builtins, GetPixelOfTheTarget) {
    Call("draw_clear", {R(255)});
    EXPECT_EQ(Call("draw_getpixel", {R(3), R(3)}).real, 255.0);
    // The ext form adds the alpha byte above the colour, here 255 * 2^24 on top of red 255.
    EXPECT_EQ(Call("draw_getpixel_ext", {R(3), R(3)}).real, 255.0 + 255.0 * 16777216.0);
    // A view of room (100, 50, 8 x 8) shown in a port at (16, 8), 16 x 16: room (102, 53) is pixel (20, 14).
    GR_D3D_SetViewport(16, 8, 16, 16);
    // The port is twice the size of the view, so x is 16 + (102 - 100) * 2 = 20 and y is 8 + (53 -
    // 50) * 2 = 14.
    GR_D3D_SetView(100, 50, 8, 8, 0);
    GR_Draw_Clear(0xFF000000u);
    // A clear is confined to the viewport, so a 1 x 1 port paints exactly one pixel.
    GR_D3D_SetViewport(20, 14, 1, 1);
    GR_Draw_Clear(0xFFFF0000u);  // script blue at pixel (20, 14) only
    // The port has to be put back before reading, since draw_getpixel maps room positions through
    // the current view and port.
    GR_D3D_SetViewport(16, 8, 16, 16);
    EXPECT_EQ(Call("draw_getpixel", {R(102), R(53)}).real, double(0xFF0000));
    // One room unit to the left is pixel (18, 14), which kept the black of the first clear.
    EXPECT_EQ(Call("draw_getpixel", {R(101), R(53)}).real, 0.0);
}

TEST_F(Builtins, WritePngFileWritesAReadableImage) {
    std::string path = (std::filesystem::temp_directory_path() / "zb_graphics_test" / "one.png").string();
    // A file left by an earlier run must go first, or it could satisfy the read below even if
    // nothing was written.
    std::filesystem::remove(path);
    const uint8_t rgba[4] = {10, 20, 30, 40};
    ASSERT_TRUE(write_png_file(path.c_str(), rgba, 1, 1));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    uint32_t* px = ReadPNG_FromMemory(bytes.data(), bytes.size(), &w, &h, false);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(px[0], 0x280A141Eu);  // ARGB of red 10, green 20, blue 30, alpha 40
    // The free call takes no pointer, as the decoder keeps hold of the pixels itself; px must not
    // be read after this.
    ReadPNG_Free();
    // Directories cannot be made under /proc, so opening the file fails even for a writer that
    // creates missing folders.
    EXPECT_FALSE(write_png_file("/proc/zb_no_such_dir/y.png", rgba, 1, 1));
}

TEST_F(Builtins, SurfaceSaveKeepsAlpha) {
    std::string path = (std::filesystem::temp_directory_path() / "zb_graphics_test" / "surface.png").string();
    std::filesystem::remove(path);
    int32_t s = GR_Surface_Create(2, 1, -1);
    // The clear below goes to whatever target is set, so the surface is made the target first and
    // released before it is saved.
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Clear(0x800000FFu);  // red at alpha 0x80
    GR_Surface_ResetTarget();
    RValue name;
    RValue::InitString(&name, path.c_str());
    Call("surface_save", {R(s), name});
    RValue_Clear(&name);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    uint32_t* px = ReadPNG_FromMemory(bytes.data(), bytes.size(), &w, &h, false);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    // The clear colour has red in the low byte and the decoded pixel has it in the third, so
    // 0x800000FF becomes 0x80FF0000 with its alpha unchanged.
    EXPECT_EQ(px[1], 0x80FF0000u);
    ReadPNG_Free();
}

namespace {
// Gives each test an empty room of its own as the current room, so tile counts start at zero and
// tiles never reach the room that was current before.
struct Tiles : DrawTest {
    std::unique_ptr<CRoom> room;
    CRoom* saved = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        room = std::make_unique<CRoom>();
        saved = g_CurrentRoom;
        g_CurrentRoom = room.get();
    }
    void TearDown() override {
        // The global is put back here because the fixture's room is destroyed right after, which
        // would leave g_CurrentRoom dangling.
        g_CurrentRoom = saved;
        DrawTest::TearDown();
    }
};
} // namespace

TEST_F(Tiles, UnknownIdsAndMissingBackgrounds) {
    EXPECT_EQ(Call("tile_get_x", {R(12345)}).real, 0.0);
    EXPECT_TRUE(Reports::Has("Tile does not exist."));
    Reports::Lines().clear();
    // A failed add reports, returns -1 and leaves the room untouched, which the count of 0 below
    // confirms.
    EXPECT_EQ(Call("tile_add", {R(99), R(0), R(0), R(4), R(4), R(0), R(0), R(10)}).real, -1.0);
    EXPECT_TRUE(Reports::Has("Background does not exist."));
    EXPECT_EQ(Call("tile_get_count", {}).real, 0.0);
    // A room without tiles gives undefined here, not an empty array, unlike the query by depth in
    // the next test.
    RValue none = Call("tile_get_ids", {});
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
}

TEST_F(Tiles, IdsAtADepthThatNoTileHasGiveASingleZero) {
    RoomTile t{};
    t.depth = 10;
    t.visible = 1;
    CRoom_NewTile(room.get(), t);
    t.depth = 20;
    CRoom_NewTile(room.get(), t);
    RValue ids = Call("tile_get_ids_at_depth", {R(5)});
    ASSERT_EQ(ids.Kind(), VALUE_ARRAY);
    ASSERT_EQ(ids.arr->rows[0].length, 1);
    EXPECT_EQ(ids.arr->rows[0].items[0].real, 0.0);
    RValue_Clear(&ids);
    RValue at20 = Call("tile_get_ids_at_depth", {R(20)});
    ASSERT_EQ(at20.arr->rows[0].length, 1);
    // Tiles are stored in the order they were added, so index 1 is the one made at depth 20.
    EXPECT_EQ(at20.arr->rows[0].items[0].real, double(room->tiles[1].id));
    RValue_Clear(&at20);
    int32_t id = room->tiles[0].id;
    Call("tile_set_position", {R(id), R(7), R(9)});
    EXPECT_EQ(Call("tile_get_x", {R(id)}).real, 7.0);
    EXPECT_EQ(Call("tile_get_y", {R(id)}).real, 9.0);
    // The call takes no arguments, so a single extra one is reported.
    Call("tile_get_ids", {R(1)});
    EXPECT_TRUE(Reports::Has("Incorrect argument count"));
}
