// Vertex format built-ins: ids, element packing, the builder's errors and the device layout.
#include "D3DFixture.h"

namespace {

using Formats = D3DTest;

TEST_F(Formats, IdsCountUpAndAreNeverReused) {
    double a = Format({"position"});
    double b = Format({"position"});
    // Ids come back from the built-ins as doubles, hence the casts. The mask keeps just the top
    // byte, so the counter below it may stand at any value when the test starts.
    EXPECT_EQ(uint32_t(a) & 0xFF000000u, 0x1000000u);
    EXPECT_EQ(b, a + 1);
    Run("vertex_format_delete", {R(a)});
    EXPECT_EQ(VertexFormat_Get(uint32_t(a)), nullptr);
    // Deleting a does not free its number: with a = n and b = n + 1, the next format gets n + 2.
    EXPECT_EQ(Format({"position"}), b + 1);
    Run("vertex_format_delete", {R(a)});  // unknown now: silent
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(Formats, ElementsArePackedTightlyInOrder) {
    struct Case {
        std::vector<std::string> adds;
        std::vector<uint32_t> offsets;
        uint32_t stride;
    };
    // In the first row the elements take 8, 4 and 8 bytes, which gives offsets 0, 8, 12 and a
    // stride of 20. The second takes 12 + 12 + 4 + 8 = 36. The rows also spell colour and
    // textcoord differently, so both spellings must reach the builder.
    const Case cases[] = {
        {{"position", "colour", "textcoord"}, {0, 8, 12}, 20},
        {{"position_3d", "normal", "color", "texcoord"}, {0, 12, 24, 28}, 36},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        VertexFormat* f = VertexFormat_Get(uint32_t(Format(c.adds)));
        ASSERT_NE(f, nullptr);
        std::vector<uint32_t> offsets;
        for (const VertexElement& e : f->elements) offsets.push_back(e.offset);
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(f->stride, c.stride);
        // One bit per element from bit 0 up: three elements give 7 and the empty format gives 0. A
        // row of 32 elements could not be written this way, since shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ(f->fullMask, (1u << c.adds.size()) - 1);
    }
}

TEST_F(Formats, CustomElementsAndTheirChecks) {
    Run("vertex_format_begin", {});
    // The first two adds are accepted. The other three each break a limit: 7 and 0 as type, 15 as
    // usage. A refused add reports and leaves the open format as it was.
    Run("vertex_format_add_custom", {R(4), R(5)});
    Run("vertex_format_add_custom", {R(6), R(14)});
    Run("vertex_format_add_custom", {R(7), R(1)});
    Run("vertex_format_add_custom", {R(1), R(15)});
    Run("vertex_format_add_custom", {R(0), R(1)});
    VertexFormat* f = VertexFormat_Get(uint32_t(Num("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elementCount, 2);
    EXPECT_EQ(f->stride, 20u);
    EXPECT_FALSE(f->drawable);  // no position for the device to read
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"vertex_format_add_custom(): illegal types",
                                                       "vertex_format_add_custom(): illegal usage",
                                                       "vertex_format_add_custom(): illegal types"}));
}

TEST_F(Formats, The33rdElementIsRefused) {
    Run("vertex_format_begin", {});
    // 32 elements fill the 32 bits of fullMask, so a 33rd would have no bit. Its refusal leaves
    // the format open, and vertex_format_end still returns a usable one.
    for (int i = 0; i < 33; ++i) Run("vertex_format_add_position", {});
    VertexFormat* f = VertexFormat_Get(uint32_t(Num("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elementCount, 32);
    EXPECT_EQ(f->fullMask, 0xFFFFFFFFu);
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"vertex_format_add_position(): Too many elements"});
}

TEST_F(Formats, BuilderStateErrors) {
    struct Case {
        std::vector<const char*> calls;
        std::string report;
    };
    const Case cases[] = {
        {{"vertex_format_end"}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {{"vertex_format_add_position_3d"}, "vertex_format_add_position_3d(): haven't started a new format."},
        {{"vertex_format_add_color"}, "vertex_format_add_colour(): haven't started a new format."},
        {{"vertex_format_add_texcoord"}, "vertex_format_add_textcoord(): haven't started a new format."},
        {{"vertex_format_add_normal"}, "vertex_format_add_normal(): haven't started a new format."},
        {{"vertex_format_begin", "vertex_format_begin"},
         "vertex_format_begin(): Can't start a new format, still creating another one."},
    };
    for (const Case& c : cases) {
        // Drops what the previous turn's closing vertex_format_end reported when it had no format
        // to end.
        TakeReports();
        for (const char* name : c.calls) Run(name, {});
        EXPECT_EQ(TakeReports(), std::vector<std::string>{c.report}) << c.calls.back();
        // Closes the format that the last case leaves open. That succeeds without a report, so the
        // check after the loop sees its own error alone; a case with no open format in last place
        // would add one.
        Run("vertex_format_end", {});
    }
    Run("vertex_format_begin", {R(1)});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"vertex_format_begin(): Illegal argument count"});
}

TEST_F(Formats, DeviceLayoutTakesTheFirstOfEachKind) {
    VertexFormat* f = VertexFormat_Get(uint32_t(Format({"textcoord", "position", "colour", "position_3d", "normal"})));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->drawable);
    // 8 + 8 + 4 + 12 + 12 = 44. The second position, 12 bytes at offset 20, is not used but still
    // counts, or the device would step to the wrong place for the next vertex.
    EXPECT_EQ(f->native.stride, 44);
    EXPECT_EQ(f->native.texcoord, 0);
    EXPECT_EQ(f->native.position, 8);
    // The 2D position at offset 8 comes before the 3D one at 20, so it wins.
    EXPECT_TRUE(f->native.position2d);
    EXPECT_EQ(f->native.colour, 16);
    EXPECT_EQ(f->native.normal, 32);
}

} // namespace
