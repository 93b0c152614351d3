// 3D model built-ins: the text form in files and buffers, builds per texture, recolouring, and
// models drawing the pixels of the primitives they hold.
#include "D3DFixture.h"

#include <memory>

#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/graphics/Graphics_Model.h"
#include "tests/platform/sys/TempDir.h"

namespace {

// The stub buffer 0 written as a buffer string at a position.
struct BufferWriter {
    // The write position, kept as a function's static so that Write, SeekStart and the tests all
    // share the same one.
    static size_t& Position() {
        static size_t position = 0;
        return position;
    }
    // Stores the text with its terminating zero, so "100\n" takes five bytes and the next string
    // starts at 5. The buffer grows when needed, and the used size only ever goes up, even when an
    // earlier part is overwritten. Any id but 0 is refused.
    static bool Write(int32_t id, const char* text) {
        if (id != 0) return false;
        std::vector<uint8_t>& b = ByteBufferStub::Bytes();
        size_t n = std::strlen(text) + 1;
        if (b.size() < Position() + n) b.resize(Position() + n);
        std::memcpy(b.data() + Position(), text, n);
        Position() += n;
        ByteBufferStub::Used() = std::max<uint32_t>(ByteBufferStub::Used(), uint32_t(Position()));
        return true;
    }
    static void SeekStart(int32_t) { Position() = 0; }
};

// Runs the model built-ins against temporary directories and the stub buffer. Saves land below
// data, in the folder named after the game, which Saved and PutSaved access directly; Frame copies
// the target so that two drawings can be compared whole.
struct Models : D3DTest {
    void SetUp() override {
        D3DTest::SetUp();
        xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
        LoadSave_Reset();
        LoadSave_SetGamePath(game / "data.win");
        LoadSave_SetGameName("Morvel");
        LoadSave_SetWorkingDirectory(game.path + "/");
        // PutSaved writes here without going through the save code, so the folder has to exist
        // beforehand.
        zb::sys::MakeDirectories(data.path + "/Morvel");
        g_GRServices.byteBuffers.writeString = BufferWriter::Write;
        g_GRServices.byteBuffers.seekStart = BufferWriter::SeekStart;
        BufferWriter::Position() = 0;
    }
    void TearDown() override {
        // Tests may leave 3D mode and culling on; both are switched off while the built-ins can
        // still be run.
        Run("d3d_end", {});
        Run("d3d_set_culling", {R(0)});
        Model_FreeAll();
        g_GRServices.byteBuffers.writeString = nullptr;
        g_GRServices.byteBuffers.seekStart = nullptr;
        LoadSave_Reset();
        xdg.reset();
        D3DTest::TearDown();
    }
    std::string Saved(const std::string& name) { return ReadText(data.path + "/Morvel/" + name); }
    void PutSaved(const std::string& name, const std::string& text) { WriteText(data.path + "/Morvel/" + name, text); }
    std::vector<uint32_t> Frame() {
        // Primitives are batched, so they must be flushed before the pixels are read.
        BatchFlush();
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        return std::vector<uint32_t>(t->Pixels(), t->Pixels() + size_t(kSize) * kSize);
    }
    void ClearAll() {
        // Anything still batched would otherwise be drawn over the cleared target by the next
        // flush.
        BatchFlush();
        GR_D3D_Clear(kBlack, 1.0f, 0, 3);
    }
    // Builds a model holding one triangle with corners (2, 2), (20, 2) and (2, 20), so pixel (4,
    // 4) lies inside it. The extra values follow x, y and z in each vertex call, such as a colour
    // and an alpha. Returns the model's id.
    double Triangle(const char* vertexForm, std::vector<double> extra) {
        double m = Num("d3d_model_create");
        Run("d3d_model_primitive_begin", {R(m), R(4)});
        for (auto [x, y] : {std::pair{2.0, 2.0}, {20.0, 2.0}, {2.0, 20.0}}) {
            std::vector<RValue> args{R(m), R(x), R(y), R(0)};
            for (double e : extra) args.push_back(R(e));
            Run(vertexForm, args);
        }
        Run("d3d_model_primitive_end", {R(m)});
        return m;
    }
    TempDir data, game;
    std::unique_ptr<ScopedEnv> xdg;
};

TEST_F(Models, ClosedCylinderSavesAndReloadsToTheSamePixels) {
    double m = Num("d3d_model_create");
    Run("d3d_model_cylinder", {R(m), R(4), R(4), R(0), R(28), R(28), R(10), R(1), R(1), R(1), R(24)});
    Run("d3d_model_save", {R(m), Str("cyl.mdl")});
    EXPECT_EQ(Saved("cyl.mdl"), "100\r\n1\r\n11     4.0000     4.0000     0.0000    28.0000    28.0000    10.0000"
                                "     1.0000     1.0000     1.0000    24.0000\r\n");
    double n = Num("d3d_model_create");
    EXPECT_EQ(Num("d3d_model_load", {R(n), Str("cyl.mdl")}), 1);
    Run("d3d_start", {});
    // The cylinder holds no colour of its own and takes this one.
    GR_Draw_SetColour(0x00FF00);
    ClearAll();
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    std::vector<uint32_t> original = Frame();
    ClearAll();
    Run("d3d_model_draw", {R(n), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Frame(), original);
    // Two blank frames would also be equal, so one pixel inside the shape and one outside are
    // checked too.
    EXPECT_EQ(Px(16, 16), 0xFF00FF00u);
    EXPECT_EQ(Px(1, 1), kBlack);
}

// Each model starts with one vertex, so the count shows what a failed load does: a file that is
// not found leaves the old command, while a wrong version or an empty text leaves none. A declared
// count larger than the lines present is no failure.
TEST_F(Models, LoadingBadOrMissingFiles) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        double result;
        size_t commands;
        std::string console;
    };
    const Case cases[] = {
        {"v101.mdl", "101\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0\r\n", 0, 0, ""},
        {"empty.mdl", "", 0, 0, ""},
        {"missing.mdl", nullptr, 0, 1, "LOG:d3d_model_load - unable to find file missing.mdl\n"},
        {"nobreak.mdl", "100\n2\n2 1 2 3 0 0 0 0 0 0 0\n\n11 0 0 0 8 8 8 1 1 1 24", 1, 2, ""},
        {"short.mdl", "100\n5\n2 1 2\n", 1, 1, ""},
    };
    for (const Case& c : cases) {
        double m = Num("d3d_model_create");
        Run("d3d_model_vertex", {R(m), R(0), R(0), R(0)});
        if (c.text) PutSaved(c.name, c.text);
        // Drops earlier reports, so the comparison below sees only those of this load.
        TakeReports();
        EXPECT_EQ(Num("d3d_model_load", {R(m), Str(c.name)}), c.result) << c.name;
        EXPECT_EQ(Model_Get(int32_t(m))->commands.size(), c.commands) << c.name;
        std::vector<std::string> want;
        if (!c.console.empty()) want.push_back(c.console);
        EXPECT_EQ(TakeReports(), want) << c.name;
    }
    // Each create returns the next id. The first one here is two past the fourth case,
    // "nobreak.mdl"; the second create moves on by one, so the same subtraction gives the fifth,
    // "short.mdl".
    const ModelCommand& last = Model_Get(int32_t(Num("d3d_model_create")) - 2)->commands.back();
    EXPECT_EQ(last.kind, 11);  // the line without a break was read whole
    EXPECT_EQ(last.whole[9], 24);
    const ModelCommand& shortLine = Model_Get(int32_t(Num("d3d_model_create")) - 2)->commands[0];
    EXPECT_EQ(shortLine.f[1], 2.0f);
    EXPECT_EQ(shortLine.f[2], 0.0f);  // a missing field reads 0
}

// The first two draws compile one build each, for no texture and for the page. The third, after a
// colour change, must reuse the first build and only recolour it, so the count rises by two and
// not three.
TEST_F(Models, BuildsAreKeptPerTextureAndRecolouredInPlace) {
    int32_t page = MakePage(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    double m = Triangle("d3d_model_vertex", {});
    GR_Draw_SetColour(0x0000FF);
    uint64_t compiles = Model_CompileCount();
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Px(4, 4), kRedARGB);
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(page)});
    EXPECT_EQ(Model_Get(int32_t(m))->builds.size(), 2u);
    GR_Draw_SetColour(0xFF0000);
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Px(4, 4), 0xFF0000FEu);  // follows the drawing colour
    EXPECT_EQ(Model_CompileCount(), compiles + 2);

    double fixed = Triangle("d3d_model_vertex_colour", {0x00FF00, 1});
    Run("d3d_model_draw", {R(fixed), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Model_Get(int32_t(fixed))->builds[0]->mark, 1u);
    GR_Draw_SetColour(0x0000FF);
    Run("d3d_model_draw", {R(fixed), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Px(4, 4), 0xFF01FF00u);  // keeps its own colour

    GR_Texture_Free(page);  // a build whose texture is gone is made again
    // Read again, because drawing the fixed-colour model has raised the running count in between.
    compiles = Model_CompileCount();
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(page)});
    EXPECT_EQ(Model_CompileCount(), compiles + 1);
}

TEST_F(Models, StripOfFiveDrawsAsItsThreeTriangles) {
    const double pts[5][2] = {{2, 28}, {2, 2}, {14, 28}, {14, 2}, {28, 24}};
    // Every second triangle of a strip winds the other way. With culling on, a build that did not
    // turn those round would lose them and the frames would differ.
    Run("d3d_set_culling", {R(1)});
    ClearAll();
    Run("d3d_primitive_begin", {R(5)});
    for (int i = 0; i < 5; ++i) Run("d3d_vertex_colour", {R(pts[i][0]), R(pts[i][1]), R(0), R(0x3070B0 + i * 40), R(1)});
    Run("d3d_primitive_end", {});
    std::vector<uint32_t> direct = Frame();
    double m = Num("d3d_model_create");
    Run("d3d_model_primitive_begin", {R(m), R(5)});
    for (int i = 0; i < 5; ++i)
        Run("d3d_model_vertex_colour", {R(m), R(pts[i][0]), R(pts[i][1]), R(0), R(0x3070B0 + i * 40), R(1)});
    Run("d3d_model_primitive_end", {R(m)});
    ClearAll();
    Run("d3d_model_draw", {R(m), R(0), R(0), R(0), R(-1)});
    EXPECT_EQ(Frame(), direct);
    // The build stores separate triangles: three of them with three vertices each.
    EXPECT_EQ(Model_Get(int32_t(m))->builds[0]->triangles.vertices.size(), 9u);
    int lit = 0;
    for (uint32_t p : direct) lit += p != kBlack;
    // Guards against both frames being equal because nothing was drawn.
    EXPECT_GT(lit, 100);
}

TEST_F(Models, BufferFormRoundTripsAndRewinds) {
    double m = Num("d3d_model_create");
    Run("d3d_model_block", {R(m), R(1), R(2), R(3), R(4), R(5), R(6), R(1), R(2)});
    Run("d3d_model_vertex_colour", {R(m), R(1), R(1), R(1), R(255), R(0.5)});
    Run("d3d_model_save_buffer", {R(m), R(0)});
    // The save has to rewind, so that a load from the same buffer starts at the first string.
    EXPECT_EQ(BufferWriter::Position(), 0u);
    std::string text(ByteBufferStub::Bytes().begin(), ByteBufferStub::Bytes().begin() + 7);
    // The length is given because the text has a zero inside: four bytes, the zero, then two more.
    // The literal is split so that the 2 is not read as part of the octal escape.
    EXPECT_EQ(text, std::string("100\n\0" "2\n", 7));
    double n = Num("d3d_model_create");
    Run("d3d_model_load_buffer", {R(n), R(0)});
    const Model* a = Model_Get(int32_t(m));
    const Model* b = Model_Get(int32_t(n));
    ASSERT_EQ(b->commands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b->commands[i].kind, a->commands[i].kind);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(b->commands[i].f[k], a->commands[i].f[k]);
            EXPECT_EQ(b->commands[i].whole[k], a->commands[i].whole[k]);
        }
    }
    // The colour comes right after x, y and z, so it is field 3.
    EXPECT_EQ(b->commands[1].whole[3], 255);
}

} // namespace
