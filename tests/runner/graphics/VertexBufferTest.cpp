// Vertex buffer built-ins: the checked builder, submits and their chunks, freezing, byte-buffer copies.
#include "D3DFixture.h"

#include "runner/graphics_api/Batch.h"

namespace {

// Each test gets vertex buffers through the built-ins by name, as a script would, then looks into
// the VertexBuffer behind the returned number to check what was stored.
struct Buffers : D3DTest {
    // position, colour, texcoord (stride 20).
    double PosColTex() { return Format({"position", "colour", "textcoord"}); }
    // Two position floats and a four-byte colour make a stride of 12, with the colour at byte 8.
    // The byte offsets checked in the tests below rest on this layout.
    double PosCol() { return Format({"position", "colour"}); }
    // Taking the reports also empties the list, so each check sees just what was reported since
    // the previous one. A report left untaken would turn up in the next comparison.
    std::vector<std::string> Last() { return TakeReports(); }
    // One red triangle over pixels of the 32 x 32 target, as a position-colour buffer.
    double RedTriangle(double fmt) {
        // The buffer comes back already ended and so ready to submit. The caller gets a new buffer
        // each time and nothing here deletes it.
        double b = Num("vertex_create_buffer");
        Run("vertex_begin", {R(b), R(fmt)});
        const double pts[3][2] = {{0, 0}, {16, 0}, {0, 16}};
        for (auto& p : pts) {
            Run("vertex_colour", {R(b), R(255), R(1)});  // colour first: the vertex still completes
            Run("vertex_position", {R(b), R(p[0]), R(p[1])});
        }
        Run("vertex_end", {R(b)});
        return b;
    }
};

TEST_F(Buffers, WritingInAnyOrderCompletesVerticesThatDraw) {
    double b = RedTriangle(PosCol());
    EXPECT_EQ(Num("vertex_get_number", {R(b)}), 3);
    VertexBuffer* vb = VertexBuffer_Get(int32_t(b));
    ASSERT_NE(vb, nullptr);
    // Three vertices of 12 bytes: the offset moved on by whole vertices although the colour was
    // written before the position.
    EXPECT_EQ(vb->writeOffset, 36u);
    uint32_t colour;
    // The checked writer places an element by the format, not by call order: the colour was
    // written first but lies at byte 8, behind the position. The script's 255 is red in the low
    // byte and is stored as ARGB with alpha 1 as 0xFF.
    std::memcpy(&colour, vb->data + 8, 4);
    EXPECT_EQ(colour, 0xFFFF0000u);
    Run("vertex_submit", {R(b), R(4), R(-1)});
    EXPECT_TRUE(Last().empty());
    EXPECT_EQ(Px(2, 2), kRedARGB);
    // The hypotenuse is x + y = 16. The centre of pixel (2, 2) sums to 5 and is inside, that of
    // (14, 14) sums to 29 and is outside.
    EXPECT_EQ(Px(14, 14), kBlack);  // beyond the hypotenuse
}

TEST_F(Buffers, CheckedWriterErrors) {
    double fmt = PosCol();
    double b = Num("vertex_create_buffer");
    struct Case {
        const char* name;
        std::vector<double> args;
        std::string report;
    };
    Run("vertex_position", {R(b), R(1), R(2)});
    EXPECT_EQ(Last(), std::vector<std::string>{"VERTEX BUILDER: Must use vertex_begin() before writing to buffer"});
    Run("vertex_begin", {R(b), R(fmt)});
    // The cases run in order on one open vertex. The first writes its position, the second is
    // refused because of that, and no case writes the colour, so the vertex is still half done
    // when vertex_end is called below.
    const Case cases[] = {
        {"vertex_position", {b, 1, 2}, ""},
        {"vertex_position", {b, 3, 4}, "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
        {"vertex_normal", {b, 0, 0, 1}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {"vertex_position", {b, 1}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_texcoord", {99, 0, 0}, "VERTEX BUILDER: Illegal vertex buffer specified."},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(R(d));
        Run(c.name, args);
        std::vector<std::string> want;
        if (!c.report.empty()) want.push_back(c.report);
        EXPECT_EQ(Last(), want) << c.name;
    }
    float xy[2];
    std::memcpy(xy, VertexBuffer_Get(int32_t(b))->data, 8);
    EXPECT_EQ(xy[0], 1.0f);  // the refused second position wrote nothing
    EXPECT_EQ(xy[1], 2.0f);
    Run("vertex_end", {R(b)});
    EXPECT_EQ(Last(), std::vector<std::string>{"FATAL:Must finish writing vertex before end."});
    EXPECT_EQ(VertexBuffer_Get(int32_t(b))->buildingFormatId, int32_t(fmt));  // still open
}

TEST_F(Buffers, SubmitAndFreezeStates) {
    double fmt = PosCol();
    double b = RedTriangle(fmt);
    Run("vertex_end", {R(b)});  // a second end leaves no submit format
    Run("vertex_submit", {R(b), R(4), R(-1)});
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_submit: Must finish with vertex_end() before submitting."});
    Run("vertex_freeze", {R(b)});  // nothing freezes without an ended build
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_freeze: Must finish with vertex_end() before freezing."});
    EXPECT_FALSE(VertexBuffer_Get(int32_t(b))->frozen);

    // A fresh buffer is needed, as the second end above took away the first one's submit format.
    double c = RedTriangle(fmt);
    Run("vertex_submit", {R(c), R(6), R(-1)});  // a fan is fine unfrozen
    EXPECT_TRUE(Last().empty());
    Run("vertex_freeze", {R(c)});
    ASSERT_TRUE(VertexBuffer_Get(int32_t(c))->frozen);
    EXPECT_EQ(Num("vertex_get_number", {R(c)}), 3);
    // Once frozen, the buffer refuses the fan it accepted a moment ago, while the triangle list
    // still goes through.
    const std::pair<double, std::string> cases[] = {
        {6, "vertex_submit: Primitive type error."},
        {0, "vertex_submit: Primitive type error."},
        {4, ""},
    };
    for (auto& [type, report] : cases) {
        Run("vertex_submit", {R(c), R(type), R(-1)});
        EXPECT_EQ(Last(), report.empty() ? std::vector<std::string>{} : std::vector<std::string>{report}) << type;
    }
    EXPECT_EQ(Px(2, 2), kRedARGB);
    Run("vertex_freeze", {R(c)});
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_freeze: Illegal vertex buffer specified."});
    Run("vertex_position", {R(c), R(0), R(0)});
    EXPECT_EQ(Last(), std::vector<std::string>{"VERTEX BUILDER: Illegal vertex buffer specified."});
    // The submit looks the format up again, so a frozen buffer stops drawing when its format is
    // deleted. This has to come last, since both buffers use that format.
    Run("vertex_format_delete", {R(fmt)});
    Run("vertex_submit", {R(c), R(4), R(-1)});
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_submit: vertex format invalid"});
}

// 100,000 triangle-list vertices of stride 24 go in chunks of 65,535 and 34,465: one triangle lies
// on the seam and only draws whole when the first chunk ends on a triangle boundary.
TEST_F(Buffers, LargeListsSplitOnPrimitiveBoundaries) {
    double fmt = Format({"position_3d", "colour", "textcoord"});
    const uint32_t stride = 24, count = 100000;
    // All other vertices stay at the origin, so their triangles have no area: they count as
    // primitives but colour no pixel.
    ByteBufferStub::Bytes().assign(size_t(count) * stride, 0);
    ByteBufferStub::Used() = count * stride;
    const float tri[3][3] = {{0.5f, 0.5f, 0}, {20.5f, 0.5f, 0}, {0.5f, 20.5f, 0}};
    for (int k = 0; k < 3; ++k) {
        // Vertex 65535 is 3 × 21845, the first corner of a triangle. A first chunk of 65,536
        // vertices would part it from its other two corners.
        uint8_t* v = ByteBufferStub::Bytes().data() + size_t(65535 + k) * stride;
        std::memcpy(v, tri[k], 12);
        uint32_t blue = kBlueARGB;
        std::memcpy(v + 12, &blue, 4);
    }
    double b = Num("vertex_create_buffer_from_buffer", {R(0), R(fmt)});
    EXPECT_EQ(Num("vertex_get_number", {R(b)}), count);
    uint64_t calls = g_GfxDevice->Stats().drawCalls;
    uint64_t prims = Primitives();
    Run("vertex_submit", {R(b), R(4), R(-1)});
    BatchFlush();
    EXPECT_EQ(g_GfxDevice->Stats().drawCalls - calls, 2u);
    // 65,535 / 3 is 21,845 and 34,465 / 3 is 11,488 with one vertex left over, which draws
    // nothing.
    EXPECT_EQ(Primitives() - prims, 21845u + 11488u);
    EXPECT_EQ(Px(3, 3), kBlueARGB);
    prims = Primitives();
    Run("vertex_submit", {R(b), R(5), R(-1)});  // a strip that does not fit draws nothing
    EXPECT_EQ(Primitives(), prims);
    EXPECT_TRUE(Last().empty());
}

TEST_F(Buffers, CopiesFromByteBuffers) {
    double fmt = Format({"position_3d"});  // stride 12
    ByteBufferStub::Bytes().resize(128);
    // Every byte holds its own index, so a copied byte tells which source offset it came from.
    for (size_t i = 0; i < 128; ++i) ByteBufferStub::Bytes()[i] = uint8_t(i);
    ByteBufferStub::Used() = 100;
    double b = Num("vertex_create_buffer_from_buffer", {R(0), R(fmt)});
    VertexBuffer* vb = VertexBuffer_Get(int32_t(b));
    ASSERT_NE(vb, nullptr);
    // The 100 used bytes hold 8 whole vertices of 12. The 4 bytes left over are copied and counted
    // in the write offset, but make no vertex.
    EXPECT_EQ(vb->vertexCount, 8);
    EXPECT_EQ(vb->capacity, 256u);
    EXPECT_EQ(vb->writeOffset, 100u);
    EXPECT_EQ(vb->submitFormatId, int32_t(fmt));
    EXPECT_EQ(vb->data[99], 99);
    // The source has 100 here, but the plain copy ends at the used size, not at the 128 bytes
    // allocated.
    EXPECT_EQ(vb->data[100], 0);

    struct Case {
        bool wraps;
        double offset, count;
        uint8_t first, last;  // bytes 0 and 23 of the copy
    };
    // Two vertices take 24 bytes. From offset 4 the last is byte 27; wrapping from 120 it is 143 -
    // 128 = 15; offset 250 first wraps to 122, and 122 + 23 - 128 gives 17.
    const Case cases[] = {
        {false, 4, 2, 4, 27},
        {false, 120, 2, 120, 0},  // stops at the end: the rest stays zero
        {false, 200, 2, 127, 0},  // an offset past the end clamps to the last byte
        {true, 120, 2, 120, 15},  // wraps round the buffer's size
        {true, 250, 2, 122, 17},
    };
    for (const Case& c : cases) {
        ByteBufferStub::Wraps() = c.wraps;
        double e = Num("vertex_create_buffer_from_buffer_ext", {R(0), R(fmt), R(c.offset), R(c.count)});
        VertexBuffer* eb = VertexBuffer_Get(int32_t(e));
        ASSERT_NE(eb, nullptr) << c.offset;
        EXPECT_EQ(eb->capacity, 24u);
        EXPECT_EQ(eb->vertexCount, 2);
        EXPECT_EQ(eb->data[0], c.first) << c.offset;
        EXPECT_EQ(eb->data[23], c.last) << c.offset;
    }
    ByteBufferStub::Wraps() = false;
    // 400,000,000 vertices of 12 bytes come to 4.8 billion bytes, more than 32 bits can hold, so
    // the size must be refused rather than wrap to a small one.
    const std::pair<std::vector<double>, std::string> errors[] = {
        {{0, fmt, 0, -1}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{0, fmt, -4, 1}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{0, fmt, 0, 400000000}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{5, fmt, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {{0, 12345, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
    };
    for (auto& [a, report] : errors) {
        EXPECT_EQ(Num("vertex_create_buffer_from_buffer_ext", {R(a[0]), R(a[1]), R(a[2]), R(a[3])}), -1);
        EXPECT_EQ(Last(), std::vector<std::string>{report});
    }
}

TEST_F(Buffers, SlotsSizesAndDeletion) {
    double a = Num("vertex_create_buffer");
    double b = Num("vertex_create_buffer_ext", {R(10)});
    EXPECT_EQ(Num("vertex_get_buffer_size", {R(a)}), 32768);
    // A requested size of 10 is raised to 256 bytes.
    EXPECT_EQ(Num("vertex_get_buffer_size", {R(b)}), 256);
    EXPECT_EQ(Num("vertex_delete_buffer", {R(a)}), -1);
    // A script that keeps a deleted buffer's number may therefore reach a newer buffer through it.
    EXPECT_EQ(Num("vertex_create_buffer"), a);  // the freed slot is handed out again
    Run("vertex_delete_buffer", {R(-1)});
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_delete_buffer: Invalid vertex buffer specified"});
    EXPECT_EQ(Num("vertex_get_buffer_size", {R(77)}), -1);
    EXPECT_EQ(Last(), std::vector<std::string>{"FATAL:Vertex Buffer index is out of range"});
    EXPECT_EQ(Num("vertex_get_number", {R(77)}), 0);
    EXPECT_EQ(Last(), std::vector<std::string>{"vertex_get_number: specified vertex buffer doesn't exists"});
}

TEST_F(Buffers, FastWritersFollowCallOrderAndLeaveBadBuffersAlone) {
    double fmt = PosCol();
    // The choice of writers outlasts the call, so the checked ones are selected again below before
    // the test ends.
    VertexBuilder_SelectValidating(false);
    double b = Num("vertex_create_buffer");
    Run("vertex_position", {R(b), R(1), R(2)});  // not begun: nothing
    Run("vertex_position", {R(99), R(1), R(2)});  // no such buffer: nothing
    EXPECT_EQ(VertexBuffer_Get(int32_t(b))->writeOffset, 0u);
    Run("vertex_begin", {R(b), R(fmt)});
    Run("vertex_colour", {R(b), R(255), R(1)});
    Run("vertex_position", {R(b), R(1), R(2)});
    Run("vertex_end", {R(b)});
    Run("vertex_submit", {R(b), R(9), R(-1)});  // a bad type is dropped without a report
    VertexBuilder_SelectValidating(true);
    VertexBuffer* vb = VertexBuffer_Get(int32_t(b));
    EXPECT_EQ(vb->vertexCount, 1);
    EXPECT_EQ(vb->writeOffset, 12u);
    uint32_t first;
    // The fast writers append at the write offset without consulting the format, so the colour
    // sits at byte 0, where the format has the position. Callers must write the elements in format
    // order.
    std::memcpy(&first, vb->data, 4);
    EXPECT_EQ(first, 0xFFFF0000u);  // the colour went first, as called
    EXPECT_TRUE(Last().empty());
}

} // namespace
