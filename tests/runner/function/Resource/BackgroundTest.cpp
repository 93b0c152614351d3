// Background built-ins: colour, gradient, surface and file backgrounds, deletion, copies, saving and textures.
#include <fstream>
#include <iterator>

#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/TBitmap.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

using BackgroundBuiltins = ResourceTest;

// Runs the same table against a background from the game data and against index -1, so each
// getter's normal answer and its fallback are checked side by side.
TEST_F(BackgroundBuiltins, QueriesOfALoadedAndAMissingBackground) {
  int32_t sky = Background_Find("bg_sky");
  ASSERT_GE(sky, 0);
  CBackground* b = Background_Data(sky);
  struct Case {
    const char* name;
    double loaded, missing;
  };
  // The three flags are read from the background object, so the built-ins are compared with what
  // was loaded and not with fixed values. For a missing background only the existence query
  // answers 0; the others answer -1.
  const Case cases[] = {
      {"background_exists", 1, 0},
      {"background_get_width", 64, -1},
      {"background_get_height", 16, -1},
      {"background_get_transparent", b->GetTransparent() ? 1.0 : 0.0, -1},
      {"background_get_smooth", b->GetSmooth() ? 1.0 : 0.0, -1},
      {"background_get_preload", b->GetPreload() ? 1.0 : 0.0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real(c.name, {R(sky)}), c.loaded) << c.name;
    EXPECT_EQ(Real(c.name, {R(-1)}), c.missing) << c.name;
  }
  EXPECT_EQ(Text(Call("background_get_name", {R(sky)})), "bg_sky");
  EXPECT_EQ(Text(Call("background_name", {R(40)})), "<undefined>");
}

TEST_F(BackgroundBuiltins, MadeOfAColourAndAGradient) {
  // New backgrounds go at the end of the list, so the count taken here is the index the next one
  // gets, and also the number in its generated name.
  int32_t before = Background_Number();
  double colour = Real("background_create_colour", {R(5), R(0), R(0x0000FF)});
  ASSERT_EQ(colour, before);
  EXPECT_EQ(Text(Call("background_get_name", {R(colour)})), "__newbackground" + std::to_string(before));
  EXPECT_EQ(Real("background_get_width", {R(colour)}), 5);
  EXPECT_EQ(Real("background_get_height", {R(colour)}), 1);  // a size below 1 counts as 1
  ASSERT_NE(Background_Data(int32_t(colour))->image, nullptr);
  // The colour argument has red in its low byte, while the bitmap keeps red in bits 16 to 23 with
  // alpha on top. So 0x0000FF is stored as 0xFFFF0000, fully opaque.
  EXPECT_EQ(Background_Data(int32_t(colour))->image->GetData(nullptr)[0], 0xFFFF0000u);
  double gradient = Real("background_create_gradient", {R(6), R(3), R(0), R(0xFFFFFF), R(0)});
  EXPECT_EQ(gradient, colour + 1);  // exactly one new background
  EXPECT_EQ(Background_Number(), before + 2);
  EXPECT_EQ(Real("background_exists", {R(gradient)}), 1);
  EXPECT_EQ(Real("background_get_width", {R(gradient)}), 6);
  EXPECT_EQ(Real("background_get_height", {R(gradient)}), 3);
  EXPECT_EQ(Real("background_get_preload", {R(gradient)}), 1);
  // The other spelling of the name must create a background too, at the next index.
  EXPECT_EQ(Real("background_create_color", {R(2), R(2), R(0)}), gradient + 1);
}

// Follows captured backgrounds from creation to deletion. The 4 x 2 area taken from (1, 1) lies
// wholly inside the 6 x 4 surface, so the result has the full size asked for.
TEST_F(BackgroundBuiltins, MadeFromASurfaceThenDeletedOnce) {
  int32_t surface = FilledSurface(6, 4, 0x00FF00);
  double made = Real("background_create_from_surface", {R(surface), R(1), R(1), R(4), R(2), R(0), R(0)});
  ASSERT_GE(made, 0);
  EXPECT_EQ(Real("background_get_width", {R(made)}), 4);
  EXPECT_EQ(Real("background_get_height", {R(made)}), 2);
  EXPECT_EQ(Real("background_get_preload", {R(made)}), 1);
  ASSERT_NE(Background_Data(int32_t(made))->image, nullptr);
  // Green is the middle byte in both colour orders, so only the opaque alpha is added to the fill
  // colour.
  EXPECT_EQ(Background_Data(int32_t(made))->image->GetData(nullptr)[0], 0xFF00FF00u);
  // Nothing captured: a new empty background all the same.
  double empty = Real("background_create_from_surface", {R(55), R(0), R(0), R(4), R(2), R(0), R(0)});
  EXPECT_EQ(empty, made + 1);
  EXPECT_EQ(Real("background_exists", {R(empty)}), 1);
  // The entry exists but its image pointer is null, so code that reaches for the image of an
  // existing background has to check it first.
  EXPECT_EQ(Background_Data(int32_t(empty))->image, nullptr);

  EXPECT_EQ(Real("background_delete", {R(made)}), 1);
  EXPECT_EQ(Real("background_exists", {R(made)}), 0);
  EXPECT_TRUE(Errors().empty());
  // The second delete must fail softly: it returns 0 and reports one error, where the first
  // returned 1 and reported nothing.
  EXPECT_EQ(Real("background_delete", {R(made)}), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to delete non-existing background."}));
  EXPECT_EQ(Real("background_create_colour", {R(1), R(1), R(0)}), empty + 1);  // the freed index is not reused
}

// Replacing works in place: the index from the add stays valid and only the picture changes, from
// 7 x 5 to 3 x 9.
TEST_F(BackgroundBuiltins, AddedAndReplacedFromFiles) {
  std::string path = WritePng(fixture::Solid(7, 5, 0xFF0000FF), "background_file.png");
  double added = Real("background_add", {Str(path.c_str()), R(0), R(0)});
  ASSERT_GE(added, 0);
  EXPECT_EQ(Real("background_get_width", {R(added)}), 7);
  EXPECT_EQ(Real("background_add", {Str("no_such_background.png"), R(0), R(0)}), -1);
  std::string other = WritePng(fixture::Solid(3, 9, 0xFF00FF00), "background_other.png");
  EXPECT_EQ(Real("background_replace", {R(added), Str(other.c_str()), R(0), R(0)}), 1);
  EXPECT_EQ(Real("background_get_height", {R(added)}), 9);
  // This also covers the failed add above: a file that is not there gives -1 but reports no error,
  // unlike replacing a background that does not exist.
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Real("background_replace", {R(-1), Str(other.c_str()), R(0), R(0)}), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to replace non-existing background."}));
}

TEST_F(BackgroundBuiltins, CopiesAndTheirErrors) {
  int32_t sky = Background_Find("bg_sky");
  double copy = Real("background_duplicate", {R(sky)});
  ASSERT_GE(copy, 0);
  EXPECT_EQ(Real("background_get_width", {R(copy)}), 64);
  double red = Real("background_create_colour", {R(2), R(3), R(0xFF)});
  // Assigning overwrites the copy in place, so its width goes from 64 to the 2 of the red
  // background.
  Call("background_assign", {R(copy), R(red)});
  EXPECT_EQ(Real("background_get_width", {R(copy)}), 2);
  EXPECT_TRUE(Errors().empty());

  struct Case {
    const char* builtin;
    std::vector<RValue> args;
    // The marker -2 cannot be mistaken for a real answer here, since the duplicate built-in itself
    // returns -1 on failure.
    double result;  // -2: no result
    const char* error;
  };
  const Case cases[] = {
      {"background_duplicate", {R(90)}, -1, "Trying to duplicate non-existing background."},
      {"background_assign", {R(copy), R(90)}, -2, "Error assigning a background."},
      {"background_save", {R(90), Str("x.png")}, -2, "Trying to save non-existing background bitmap."},
  };
  for (const Case& c : cases) {
    // Errors pile up between calls, so the list is emptied first and the comparison below then
    // proves that this call reported exactly one message.
    Errors().clear();
    RValue r = Call(c.builtin, c.args);
    if (c.result == -2) EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.builtin;
    else EXPECT_EQ(r.real, c.result) << c.builtin;
    EXPECT_EQ(Errors(), (std::vector<std::string>{c.error})) << c.builtin;
  }
}

TEST_F(BackgroundBuiltins, SavedAsPngAndAlphaFromAnother) {
  double blue = Real("background_create_colour", {R(3), R(2), R(0xFF0000)});
  std::string out = std::string(::testing::TempDir()) + "background_saved.png";
  // A file left by an earlier run would let the decoding below succeed even if nothing had been
  // saved.
  std::remove(out.c_str());
  Call("background_save", {R(blue), Str(out.c_str())});
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Image_Decode(data.data(), data.size(), px, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The expected pixel comes from a second PNG put through the same decoder, so the comparison
  // does not depend on the channel order the decoder produces.
  std::string source = WritePng(fixture::Solid(3, 2, 0xFFFF0000), "background_blue.png");  // builder ABGR blue
  std::ifstream sin(source, std::ios::binary);
  std::vector<uint8_t> sdata((std::istreambuf_iterator<char>(sin)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> spx;
  ASSERT_TRUE(Image_Decode(sdata.data(), sdata.size(), spx, &w, &h));
  EXPECT_EQ(px[0], spx[0]);

  // Alpha from the mean of another background's red, green and blue.
  double grey = Real("background_create_colour", {R(3), R(2), R(0x606060)});
  // The grey has 0x60 in all three channels, so the mean is 0x60 as well, and it must replace the
  // 0xFF alpha in the top byte of the blue pixel.
  Call("background_set_alpha_from_background", {R(blue), R(grey)});
  EXPECT_EQ(Background_Data(int32_t(blue))->image->GetData(nullptr)[0] >> 24, 0x60u);
  // A game-data background keeps no bitmap of its own.
  console.text.clear();
  Call("background_save", {R(Background_Find("bg_sky")), Str(out.c_str())});
  EXPECT_EQ(console.text, "background_save() failed - no bitmap data available\n");
}

// These calls report trouble on the console and not in the error list. A missing background still
// returns 0, and only an argument that is not an array makes the multi form return -1.
TEST_F(BackgroundBuiltins, PrefetchAndFlush) {
  EXPECT_EQ(Real("background_prefetch", {R(70)}), 0);
  EXPECT_EQ(console.text, "background_prefetch: Background id 70 not found\n");
  EXPECT_EQ(Real("background_flush", {R(Background_Find("bg_sky"))}), 0);
  console.text.clear();
  EXPECT_EQ(Real("background_prefetch_multi", {R(3)}), -1);
  EXPECT_EQ(console.text, "background_prefetch_multi: parameter should be array of sprite indices\n");
  RValue items;
  items.arr = RefArray_New(&items);
  items.flags = 0;
  items.kind = VALUE_ARRAY;
  // The entries are a real 0, the same 0 as a 32-bit integer, and a real 70. The first passes
  // silently, the second is refused for its kind alone, and the third has the right kind but names
  // no background. Two messages in one call show that a bad entry does not stop the loop.
  RValue zero = R(0), i32 = RValue_Int32(0), missing = R(70);
  RValue_ArraySet(&items, &zero, 0);
  RValue_ArraySet(&items, &i32, 1);
  RValue_ArraySet(&items, &missing, 2);
  held.push_back(items);
  console.text.clear();
  EXPECT_EQ(Real("background_flush_multi", {items}), 0);
  EXPECT_EQ(console.text,
            "background_flush_multi: array entry 1 has wrong type\n"
            "background_flush_multi: Background id 70 not found\n");
}

}  // namespace
}  // namespace restest
