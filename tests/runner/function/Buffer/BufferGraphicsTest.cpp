// The buffer built-ins of surfaces and vertex buffers, on the software device.
#include <cstring>

#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/graphics_api/VertexBuffer.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/graphics/DrawFixture.h"

namespace {

// Built-ins are called through the call machinery, as game code calls them (argument counts and
// padding as in the program).
class BufferGraphics : public DrawTest, public BuiltinCalls {
 protected:
  using BuiltinCalls::Call;
  void SetUp() override {
    DrawTest::SetUp();
    static bool registered = false;
    // Registration lasts for the whole process while SetUp runs before each test, so a static flag
    // keeps the drawing and vertex families from being registered again.
    if (!registered) {
      DrawTest::Call("draw_set_alpha", {R(1)});  // registers the drawing families first
      Function_DisplayBuiltins_Init();           // then the vertex and 3D ones
      registered = true;
    }
    int32_t index = -1;
    // The buffer family may already be in the table from another suite of the same program, so the
    // table itself is asked instead of the flag.
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
    // Drops whatever setting up reported, so that a test sees only its own lines.
    Reports::Lines().clear();
  }
  // The reports of errors (log lines aside), one per line.
  static std::string ErrorsSeen() {
    std::string out;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix LOG:.
    for (const std::string& line : Reports::Lines())
      if (line.rfind("LOG:", 0) != 0) out += line + "\n";
    return out;
  }
  // Values, buffers and vertex buffers go first and the drawing fixture last, in the reverse order
  // of setting up.
  void TearDown() override {
    Release();
    Buffer_FreeAll();
    VertexBuffer_FreeAll();
    DrawTest::TearDown();
  }
  // Takes the number without checking the kind of the result, unlike Real.
  double Num(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).real; }
  // The pointer still belongs to the buffer table. Callers here use it without a null test, so the
  // index must be that of a live buffer.
  Buffer_Standard* Buf(double index) { return Buffer_Get(int32_t(index)); }
  // Copies the full size of the buffer and not just the part written so far. The copy stays valid
  // when the buffer later grows or is freed.
  std::vector<uint8_t> Bytes(double index) {
    Buffer_Standard* b = Buf(index);
    return std::vector<uint8_t>(b->m_Data, b->m_Data + b->m_Size);
  }
  // Copies the four bytes out because the tests read at offsets such as 2 and 14, where a float
  // access through a pointer would be misaligned. The caller makes sure that at + 4 lies within
  // the bytes.
  static float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
  }
  // A vertex buffer of `count` vertices (x = i, y = 10 + i, white), 12 bytes each.
  double Vertices(int count) {
    // Two floats of position and four bytes of colour make up the 12 bytes per vertex that the
    // offsets in the tests count with.
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_colour", {});
    double format = Num("vertex_format_end", {});
    double vb = Num("vertex_create_buffer", {});
    Call("vertex_begin", {R(vb), R(format)});
    for (int i = 0; i < count; ++i) {
      // Each vertex supplies its values in the order of the format, position before colour.
      Call("vertex_position", {R(vb), R(i), R(10 + i)});
      Call("vertex_colour", {R(vb), R(0xFFFFFF), R(1)});
    }
    Call("vertex_end", {R(vb)});
    return vb;
  }
};

TEST_F(BufferGraphics, SurfacePixelsGoIntoAndOutOfABuffer) {
  double surface = Num("surface_create", {R(2), R(2)});
  // Two by two pixels of four bytes need exactly 16 bytes, so any offset or row gap no longer
  // fits.
  double source = Num("buffer_create", {R(16), R(0), R(1)});
  const uint8_t pixels[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
  // Writes straight into the buffer's memory, so the test does not depend on the script functions
  // for writing.
  std::memcpy(Buf(source)->m_Data, pixels, 16);
  Call("buffer_set_surface", {R(source), R(surface), R(0), R(0), R(0)});
  // Blue, green, red, alpha in memory: the script colour of the first pixel is 0xFF010203.
  EXPECT_EQ(Num("surface_getpixel_ext", {R(surface), R(0), R(0)}), double(0xFF010203u));
  double copy = Num("buffer_create", {R(16), R(0), R(1)});
  Call("buffer_get_surface", {R(copy), R(surface), R(0), R(0), R(0)});
  EXPECT_EQ(Bytes(copy), std::vector<uint8_t>(pixels, pixels + 16));
  // A row gap of 4 needs 20 bytes: nothing is copied into 16, rows 12 bytes apart in 20.
  double small = Num("buffer_create", {R(16), R(0), R(1)});
  Call("buffer_get_surface", {R(small), R(surface), R(0), R(0), R(4)});
  EXPECT_EQ(Bytes(small), std::vector<uint8_t>(16, 0));
  double gapped = Num("buffer_create", {R(20), R(0), R(1)});
  Call("buffer_get_surface", {R(gapped), R(surface), R(0), R(0), R(4)});
  // Eight bytes of the first row, a gap that keeps its zeros, then the second row: 8 + 4 + 8 = 20.
  // No gap is needed after the last row.
  std::vector<uint8_t> want(pixels, pixels + 8);
  want.insert(want.end(), 4, 0);
  want.insert(want.end(), pixels + 8, pixels + 16);
  EXPECT_EQ(Bytes(gapped), want);
  // Offsets that leave the buffer copy nothing.
  Call("buffer_get_surface", {R(small), R(surface), R(0), R(-4), R(0)});
  // From offset 1 the copy would end at byte 17 of 16. It is refused whole, without a partial copy
  // and, as the check below shows, without an error.
  Call("buffer_get_surface", {R(small), R(surface), R(0), R(1), R(0)});
  EXPECT_EQ(Bytes(small), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(ErrorsSeen(), "");
  // A surface that does not exist is reported, in contrast to the quiet range checks above.
  Call("buffer_get_surface", {R(small), R(99), R(0), R(0), R(0)});
  EXPECT_TRUE(Reports::Has("FATAL:surface does not exist 99"));
}

TEST_F(BufferGraphics, VerticesMakeAndFillBuffers) {
  double vb = Vertices(8);
  const uint8_t* data = VertexBuffer_Get(int32_t(vb))->data;
  double all = Num("buffer_create_from_vertex_buffer", {R(vb), R(0), R(1)});
  // Eight vertices of 12 bytes give 96, compared with the memory of the vertex buffer itself.
  EXPECT_EQ(Bytes(all), std::vector<uint8_t>(data, data + 96));
  // From vertex 5, ten asked for: the three that remain.
  double part = Num("buffer_create_from_vertex_buffer_ext", {R(vb), R(0), R(1), R(5), R(10)});
  std::vector<uint8_t> bytes = Bytes(part);
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(FloatAt(bytes, 0), 5.0f);
  // Offset 28 is the y of the third copied vertex: 2 * 12 for the two before it plus 4 for its x.
  // That is vertex 7, so y is 10 + 7 = 17.
  EXPECT_EQ(FloatAt(bytes, 28), 17.0f);
  // A grow destination of 4 bytes grows to exactly what the copy reaches.
  double grow = Num("buffer_create", {R(4), R(1), R(1)});
  // Four vertices are asked for from number 6 but only 6 and 7 remain. Their 24 bytes start at
  // offset 2, so the buffer ends up 26 bytes long.
  Call("buffer_copy_from_vertex_buffer", {R(vb), R(6), R(4), R(grow), R(2)});
  bytes = Bytes(grow);
  ASSERT_EQ(bytes.size(), 26u);
  EXPECT_EQ(FloatAt(bytes, 2), 6.0f);
  EXPECT_EQ(FloatAt(bytes, 14), 7.0f);
  EXPECT_EQ(ErrorsSeen(), "");
}

TEST_F(BufferGraphics, VertexBufferErrorsNameTheBuiltin) {
  double vb = Vertices(8);
  // This one exists but never received a vertex, which has its own message, separate from that for
  // an index without a vertex buffer.
  double empty = Num("vertex_create_buffer", {});
  double frozen = Vertices(3);
  Call("vertex_freeze", {R(frozen)});
  // A valid destination for the rows that must fail for another reason. The last check of the test
  // confirms that none of them wrote to it.
  double dest = Num("buffer_create", {R(4), R(0), R(1)});
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* text;
  };
  // The rows hold handles made above, so the table is built at run time. Each row is wrong in one
  // respect only, so the expected message does not depend on the order of the checks.
  const std::vector<Case> cases = {
      {"buffer_create_from_vertex_buffer", {R(99), R(0), R(1)},
       "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
      {"buffer_create_from_vertex_buffer", {R(empty), R(0), R(1)},
       "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
      {"buffer_create_from_vertex_buffer", {R(frozen), R(0), R(1)},
       "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
      {"buffer_create_from_vertex_buffer", {R(vb), R(0), R(0)}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
      {"buffer_create_from_vertex_buffer_ext", {R(vb), R(0), R(1), R(8), R(1)},
       "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
      {"buffer_create_from_vertex_buffer_ext", {R(vb), R(0), R(1), R(0), R(0)},
       "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
      {"buffer_copy_from_vertex_buffer", {R(99), R(0), R(1), R(dest), R(0)},
       "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
      {"buffer_copy_from_vertex_buffer", {R(frozen), R(0), R(1), R(dest), R(0)},
       "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."},
      {"buffer_copy_from_vertex_buffer", {R(vb), R(-1), R(1), R(dest), R(0)},
       "buffer_copy_from_vertex_buffer: Specified start vertex out of range."},
      {"buffer_copy_from_vertex_buffer", {R(vb), R(0), R(1), R(99), R(0)},
       "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier row could satisfy the check of a later one with
    // the same text.
    Reports::Lines().clear();
    RValue r = Call(c.name, c.args);
    EXPECT_TRUE(Reports::Has(std::string("FATAL:") + c.text)) << c.text;
    // The comparison covers the 13 letters of buffer_create, so it picks both creating built-ins,
    // which return -1 on failure, and skips the copying one.
    if (std::strncmp(c.name, "buffer_create", 13) == 0) { EXPECT_EQ(r.real, -1) << c.text; }
  }
  EXPECT_EQ(Bytes(dest), std::vector<uint8_t>(4, 0));
}

}  // namespace
