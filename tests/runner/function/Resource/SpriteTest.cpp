// Sprite built-ins: queries, sprites made from surfaces and files, deletion, copies, saving, masks and textures.
#include <fstream>
#include <iterator>

#include "runner/assets/Sprite_Main.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/TBitmap.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

using SpriteBuiltins = ResourceTest;

// Builder pixels are 0xAABBGGRR.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

// Gives an empty pixel list when the file is missing, empty or can't be decoded. Callers assert
// the expected size before they index the pixels.
std::vector<uint32_t> DecodeFile(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> px;
  *w = *h = 0;
  // The empty check comes first, so the decoder is not called with an empty buffer.
  if (data.empty() || !Image_Decode(data.data(), data.size(), px, w, h)) px.clear();
  return px;
}

// One table drives all the numeric getters: what each answers for spr_block and what it answers
// for an index without a sprite.
TEST_F(SpriteBuiltins, QueriesOfALoadedAndAMissingSprite) {
  int32_t spr = Sprite_Find("spr_block");
  ASSERT_GE(spr, 0);
  CSprite* s = Sprite_Data(spr);
  struct Case {
    const char* name;
    double loaded;
    double missing;
  };
  // Only sprite_exists answers 0 for a missing sprite; the getters answer -1. Box and flag values
  // are taken from the sprite record, while sizes, origin and precision are fixed numbers known
  // from the game data.
  const Case cases[] = {
      {"sprite_exists", 1, 0},
      {"sprite_get_number", 2, -1},
      {"sprite_get_width", 32, -1},
      {"sprite_get_height", 32, -1},
      {"sprite_get_xoffset", 16, -1},
      {"sprite_get_yoffset", 0, -1},
      {"sprite_get_bbox_mode", double(s->bboxMode), -1},
      {"sprite_get_bbox_left", double(s->bboxLeft), -1},
      {"sprite_get_bbox_right", double(s->bboxRight), -1},
      {"sprite_get_bbox_top", double(s->bboxTop), -1},
      {"sprite_get_bbox_bottom", double(s->bboxBottom), -1},
      {"sprite_get_transparent", s->transparent ? 1.0 : 0.0, -1},
      {"sprite_get_smooth", s->smooth ? 1.0 : 0.0, -1},
      {"sprite_get_preload", s->preload ? 1.0 : 0.0, -1},
      {"sprite_get_precise", 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real(c.name, {R(spr)}), c.loaded) << c.name;
    EXPECT_EQ(Real(c.name, {R(99)}), c.missing) << c.name;
    // Both ends of the range are tried, 99 above the table and -1 below it.
    EXPECT_EQ(Real(c.name, {R(-1)}), c.missing) << c.name;
  }
  // The box the data gave, not a default.
  EXPECT_EQ(Real("sprite_get_bbox_right", {R(spr)}) - Real("sprite_get_bbox_left", {R(spr)}), 29);
  EXPECT_EQ(Text(Call("sprite_get_name", {R(spr)})), "spr_block");
  EXPECT_EQ(Text(Call("sprite_name", {R(spr)})), "spr_block");
  // A missing name is the text "<undefined>", not -1 as with the numeric getters.
  EXPECT_EQ(Text(Call("sprite_get_name", {R(99)})), "<undefined>");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteBuiltins, CreatedFromASurfaceThenGivenMoreFrames) {
  int32_t surface = FilledSurface(4, 3, 0x0000FF);  // red
  // New sprites are appended, so the count before the call is the index the new one must get.
  int32_t before = Sprite_Number();
  // The rectangle 0, 0, 4, 3 follows the surface; the last two arguments are the origin, read back
  // below as 1 and 2.
  double made = Real("sprite_create_from_surface", {R(surface), R(0), R(0), R(4), R(3), R(0), R(0), R(1), R(2)});
  ASSERT_EQ(made, before);
  int32_t spr = int32_t(made);
  EXPECT_EQ(Text(Call("sprite_get_name", {R(spr)})), "__newsprite" + std::to_string(spr));
  EXPECT_EQ(Real("sprite_get_width", {R(spr)}), 4);
  EXPECT_EQ(Real("sprite_get_height", {R(spr)}), 3);
  EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 1);
  EXPECT_EQ(Real("sprite_get_xoffset", {R(spr)}), 1);
  EXPECT_EQ(Real("sprite_get_yoffset", {R(spr)}), 2);
  EXPECT_EQ(Real("sprite_get_preload", {R(spr)}), 0);  // the surface form does not preload
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 1);
  EXPECT_EQ(Real("sprite_get_transparent", {R(spr)}), 0);
  ASSERT_EQ(Sprite_Data(spr)->frames.size(), 1u);
  // Red sits in the low byte of a script colour and in the third byte of a frame pixel, so
  // 0x0000FF comes back as 0xFFFF0000.
  EXPECT_EQ(Sprite_Data(spr)->frames[0]->GetData(nullptr)[0], 0xFFFF0000u);  // opaque red, ARGB

  // A larger rectangle is scaled to the sprite's size.
  int32_t big = FilledSurface(8, 6, 0xFF0000);  // blue
  Call("sprite_add_from_surface", {R(spr), R(big), R(0), R(0), R(8), R(6), R(0), R(0)});
  EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 2);
  EXPECT_EQ(Real("sprite_get_width", {R(spr)}), 4);
  // The frame's own bitmap is checked too, since the sprite width would stay 4 even if an 8-pixel
  // frame had been stored unscaled.
  EXPECT_EQ(Sprite_Data(spr)->frames[1]->GetWidth(), 4);
  EXPECT_TRUE(Errors().empty());
}

// Covers a capture that fails after the sprite was made, a destination that can't take frames, a
// missing destination and a vector destination.
TEST_F(SpriteBuiltins, CaptureFailuresAndFrameRules) {
  int32_t before = Sprite_Number();
  // No surface 77: the new sprite stays, without frames.
  double made = Real("sprite_create_from_surface", {R(77), R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0)});
  ASSERT_EQ(made, before);
  // Callers can't tell a failed capture from the returned index: it is valid and the sprite
  // exists, but it has no frames.
  EXPECT_EQ(Real("sprite_exists", {R(made)}), 1);
  EXPECT_EQ(Real("sprite_get_number", {R(made)}), 0);
  // A sprite whose frames live only on the game's pages cannot take a surface frame.
  int32_t surface = FilledSurface(4, 4, 0x00FF00);
  int32_t spr = Sprite_Find("spr_block");
  Call("sprite_add_from_surface", {R(spr), R(surface), R(0), R(0), R(4), R(4), R(0), R(0)});
  EXPECT_TRUE(HasError("sprite_add_from_surface() requires the destination sprite to have been duplicated"));
  // The refused call left the two loaded frames alone.
  EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 2);
  // A missing sprite is silent.
  Errors().clear();
  Call("sprite_add_from_surface", {R(99), R(surface), R(0), R(0), R(4), R(4), R(0), R(0)});
  EXPECT_TRUE(Errors().empty());
  // Kind 1 marks a vector sprite, as the message below shows. Changing the loaded record is enough
  // here, because the call is refused on the kind.
  Sprite_Data(spr)->kind = 1;
  Call("sprite_add_from_screen", {R(spr), R(0), R(0), R(4), R(4), R(0), R(0)});
  EXPECT_TRUE(HasError("sprite_add_from_screen: not supported with vector sprites"));
}

TEST_F(SpriteBuiltins, AddedFromAFileAndReplaced) {
  // Three columns of 8 x 4 pixels: red, green in x 8 to 15, then red again.
  zbb::Image strip = fixture::Solid(24, 4, kRed);
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 16; ++x) strip.px[size_t(y) * 24 + x] = kGreen;
  std::string path = WritePng(strip, "sprite_strip.png");
  int32_t before = Sprite_Number();
  // The file is cut into the 3 frames asked for, so each is 24 / 3 = 8 pixels wide. The last two
  // arguments are the origin.
  double spr = Real("sprite_add", {Str(path.c_str()), R(3), R(0), R(0), R(2), R(1)});
  ASSERT_EQ(spr, before);
  EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 3);
  EXPECT_EQ(Real("sprite_get_width", {R(spr)}), 8);
  EXPECT_EQ(Real("sprite_get_xoffset", {R(spr)}), 2);
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 0);  // adding clears precise; replacing sets it

  // A name found nowhere leaves the table as it was.
  EXPECT_EQ(Real("sprite_add", {Str("no_such_file.png"), R(1), R(0), R(0), R(0), R(0)}), -1);
  // Only the first sprite_add counts. A file that can't be found leaves no empty sprite behind,
  // unlike a failed surface capture.
  EXPECT_EQ(Sprite_Number(), before + 1);

  std::string single = WritePng(fixture::Solid(5, 7, kBlue), "sprite_single.png");
  // The index stays the same while frame count and size are taken from the new file: 3 frames of 8
  // x 4 become one of 5 x 7.
  EXPECT_EQ(Real("sprite_replace", {R(spr), Str(single.c_str()), R(1), R(0), R(0), R(0), R(0)}), 1);
  EXPECT_EQ(Real("sprite_get_number", {R(spr)}), 1);
  EXPECT_EQ(Real("sprite_get_width", {R(spr)}), 5);
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 1);
  // Three results have to be kept apart: 1 for replaced, 0 for a file that could not be loaded and
  // -1 for a missing sprite.
  EXPECT_EQ(Real("sprite_replace", {R(spr), Str("no_such_file.png"), R(1), R(0), R(0), R(0), R(0)}), 0);
  EXPECT_EQ(Real("sprite_replace", {R(99), Str(single.c_str()), R(1), R(0), R(0), R(0), R(0)}), -1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteBuiltins, DeletedIndicesStayEmptyAndNewSpritesGoAtTheEnd) {
  int32_t a = int32_t(Real("sprite_create_from_surface", {R(FilledSurface(2, 2, 0)), R(0), R(0), R(2), R(2), R(0),
                                                          R(0), R(0), R(0)}));
  EXPECT_EQ(Real("sprite_delete", {R(a)}), 1);
  EXPECT_EQ(Real("sprite_exists", {R(a)}), 0);
  EXPECT_EQ(Text(Call("sprite_get_name", {R(a)})), "<undefined>");
  // The slot is already empty, so a second deletion is answered like any missing sprite.
  EXPECT_EQ(Real("sprite_delete", {R(a)}), -1);
  double b = Real("sprite_duplicate", {R(Sprite_Find("spr_block"))});
  // The duplicate goes behind the deleted slot instead of filling it. An index that a game still
  // holds therefore doesn't start to mean another sprite.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(Real("sprite_exists", {R(a)}), 0);
  EXPECT_EQ(Real("sprite_get_width", {R(b)}), 32);
  EXPECT_EQ(Real("sprite_get_number", {R(b)}), 2);
  // A deleted sprite is no valid source either.
  EXPECT_EQ(Real("sprite_duplicate", {R(a)}), -1);
}

TEST_F(SpriteBuiltins, CopiesRefuseVectorAndSkeletonSprites) {
  int32_t block = Sprite_Find("spr_block"), rot = Sprite_Find("spr_rot");
  // Kind 2 marks a skeleton sprite; the messages below name it so.
  Sprite_Data(rot)->kind = 2;
  RValue r = Call("sprite_duplicate", {R(rot)});
  // A refused kind sets no result at all, while a missing source in the test above gives -1.
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);  // no result
  EXPECT_TRUE(HasError("sprite_duplicate: not supported for skeleton based sprites"));

  struct Case {
    const char* builtin;
    int32_t destination, source;
    const char* error;
  };
  // Both built-ins take the destination first and the source second. The rows place the missing or
  // skeleton sprite on either side, and the skeleton messages must name the side at fault.
  const Case cases[] = {
      {"sprite_assign", block, 99, "Cannot assign to or from non-existing sprite"},
      {"sprite_merge", 99, block, "Cannot merge to or from non-existing sprite"},
      {"sprite_assign", rot, block,
       "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
      {"sprite_merge", block, rot,
       "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the size check proves that a refused call reports exactly one
    // error.
    Errors().clear();
    Call(c.builtin, {R(c.destination), R(c.source)});
    ASSERT_EQ(Errors().size(), 1u) << c.error;
    EXPECT_EQ(Errors()[0], c.error);
  }
  // The same sprite now plays the vector case, with its own wording in merge and in the alpha
  // copy.
  Sprite_Data(rot)->kind = 1;
  Errors().clear();
  Call("sprite_merge", {R(rot), R(block)});
  EXPECT_TRUE(HasError("sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"));
  Errors().clear();
  // The vector sprite is the second argument here, the one the transparency is taken from.
  Call("sprite_set_alpha_from_sprite", {R(block), R(rot)});
  EXPECT_TRUE(HasError(
      "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
      "vector sprite"));
}

TEST_F(SpriteBuiltins, AssignAndMergeCopyFrames) {
  // A red 4 x 4 sprite and a blue 2 x 2 one; the different sizes show which sprite decides the
  // frame size.
  int32_t a = int32_t(Real("sprite_create_from_surface", {R(FilledSurface(4, 4, 0x0000FF)), R(0), R(0), R(4), R(4),
                                                          R(0), R(0), R(0), R(0)}));
  int32_t b = int32_t(Real("sprite_create_from_surface", {R(FilledSurface(2, 2, 0xFF0000)), R(0), R(0), R(2), R(2),
                                                          R(0), R(0), R(0), R(0)}));
  // Merging appends: one frame of its own plus one from b gives 2, and the 2-pixel frame is
  // enlarged to 4.
  Call("sprite_merge", {R(a), R(b)});
  EXPECT_EQ(Real("sprite_get_number", {R(a)}), 2);
  EXPECT_EQ(Sprite_Data(a)->frames[1]->GetWidth(), 4);  // scaled to the destination
  // Assigning replaces instead of appending: b ends with the 2 frames of a, not 3, and takes over
  // its width.
  Call("sprite_assign", {R(b), R(a)});
  EXPECT_EQ(Real("sprite_get_number", {R(b)}), 2);
  EXPECT_EQ(Real("sprite_get_width", {R(b)}), 4);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteBuiltins, SavedStripHasEachFrameAtItsColumn) {
  // Three 16 x 24 frames: red, green, blue.
  zbb::Image strip = fixture::Solid(48, 24, kRed);
  // Columns 0 to 15 stay red, 16 to 31 become green and 32 to 47 blue.
  for (int y = 0; y < 24; ++y)
    for (int x = 16; x < 48; ++x) strip.px[size_t(y) * 48 + x] = x < 32 ? kGreen : kBlue;
  std::string source = WritePng(strip, "sprite_three.png");
  double spr = Real("sprite_add", {Str(source.c_str()), R(3), R(0), R(0), R(0), R(0)});
  ASSERT_GE(spr, 0);
  std::string out = std::string(::testing::TempDir()) + "sprite_saved_strip.png";
  // Removes what an earlier run may have left, so that an old file can't make the test pass.
  std::remove(out.c_str());
  Call("sprite_save_strip", {R(spr), Str(out.c_str())});
  int w = 0, h = 0, sw = 0, sh = 0;
  std::vector<uint32_t> saved = DecodeFile(out, &w, &h);
  // The source file goes through the same decoder, so the comparison doesn't depend on the channel
  // order it produces.
  std::vector<uint32_t> expected = DecodeFile(source, &sw, &sh);
  ASSERT_EQ(w, 48);
  ASSERT_EQ(h, 24);
  // These are the first and last columns of each frame. A frame placed one pixel off would change
  // at least one of them.
  for (int x : {0, 15, 16, 31, 32, 47}) EXPECT_EQ(saved[size_t(5 * w + x)], expected[size_t(5 * sw + x)]) << x;

  std::string one = std::string(::testing::TempDir()) + "sprite_saved_one.png";
  Call("sprite_save", {R(spr), R(1), Str(one.c_str())});
  std::vector<uint32_t> frame = DecodeFile(one, &w, &h);
  ASSERT_EQ(w, 16);
  // Frame 1 starts at column 16 of the strip, so its first pixel must equal pixel 16 of the top
  // row, which is green.
  EXPECT_EQ(frame[0], expected[16]);
}

// Failures to save go to the console and not to the error list, and each built-in has its own
// message.
TEST_F(SpriteBuiltins, SavingWithoutFrameImagesWritesNothing) {
  double spr = Real("sprite_create_from_surface", {R(FilledSurface(2, 2, 0)), R(0), R(0), R(2), R(2), R(0), R(0),
                                                   R(0), R(0)});
  std::string out = std::string(::testing::TempDir()) + "sprite_not_written.png";
  // The last check relies on the file being absent, so a leftover must go first.
  std::remove(out.c_str());
  Call("sprite_save", {R(spr), R(1), Str(out.c_str())});  // frame index equal to the count
  EXPECT_EQ(console.text, "sprite_save() failed - no bitmap data available\n");
  // Captured text accumulates, so it is emptied before the next exact comparison.
  console.text.clear();
  Call("sprite_save_strip", {R(Sprite_Find("spr_block")), Str(out.c_str())});  // frames only on the game's pages
  EXPECT_EQ(console.text, "sprite_save_strip() failed - Missing bitmap data\n");
  // Both calls were given the same path, so one check covers them.
  EXPECT_FALSE(std::ifstream(out).good());
}

TEST_F(SpriteBuiltins, OffsetBoxAndPrecision) {
  int32_t spr = Sprite_Find("spr_block");
  Call("sprite_set_offset", {R(spr), R(3), R(4)});
  EXPECT_EQ(Real("sprite_get_xoffset", {R(spr)}), 3);
  EXPECT_EQ(Real("sprite_get_yoffset", {R(spr)}), 4);
  Call("sprite_set_bbox_mode", {R(spr), R(0)});
  // Remembered in mode 0, where the next sprite_set_bbox must have no effect.
  double left = Real("sprite_get_bbox_left", {R(spr)});
  Call("sprite_set_bbox", {R(spr), R(5), R(6), R(7), R(8)});  // ignored outside the manual mode
  EXPECT_EQ(Real("sprite_get_bbox_left", {R(spr)}), left);
  // Mode 2 is the manual mode, in which the same call does take effect.
  Call("sprite_set_bbox_mode", {R(spr), R(2)});
  // The order is left, top, right, bottom, so left reads back as 5 and bottom as 8.
  Call("sprite_set_bbox", {R(spr), R(5), R(6), R(7), R(8)});
  EXPECT_EQ(Real("sprite_get_bbox_mode", {R(spr)}), 2);
  EXPECT_EQ(Real("sprite_get_bbox_left", {R(spr)}), 5);
  EXPECT_EQ(Real("sprite_get_bbox_bottom", {R(spr)}), 8);
  // Unlike room_set_persistent, which takes 0.7 as true, this value is cut to a whole number.
  Call("sprite_set_precise", {R(spr), R(0.7)});  // read as a whole number: 0
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 0);
  Call("sprite_set_precise", {R(spr), R(1)});
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 1);
  int32_t rot = Sprite_Find("spr_rot");
  CSprite* v = Sprite_Data(rot);
  v->kind = 1;
  // Leaves the sprite without masks of either sort, held or still in the data. Precise is cleared
  // as well, so that a wrongly accepted call would be visible.
  v->masks.clear();
  v->dataMaskCount = 0;
  v->precise = false;
  Call("sprite_set_precise", {R(rot), R(1)});
  EXPECT_TRUE(HasError("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"));
  EXPECT_FALSE(v->precise);
}

TEST_F(SpriteBuiltins, CollisionMaskSetsPreciseAndTheBox) {
  int32_t spr = int32_t(Real("sprite_create_from_surface", {R(FilledSurface(16, 16, 0xFF)), R(0), R(0), R(16), R(16),
                                                            R(0), R(0), R(0), R(0)}));
  // A sprite made from a surface starts out precise, so the flag is cleared first; otherwise the
  // check below would prove nothing.
  Sprite_Data(spr)->precise = false;
  // The third argument is the box mode, here manual, followed by left 4, top 5, right 10 and
  // bottom 12. All of them lie inside the 16 x 16 frame.
  Call("sprite_collision_mask", {R(spr), R(0), R(2), R(4), R(5), R(10), R(12), R(1), R(0)});
  EXPECT_EQ(Real("sprite_get_precise", {R(spr)}), 1);
  EXPECT_EQ(Real("sprite_get_bbox_mode", {R(spr)}), 2);
  EXPECT_EQ(Real("sprite_get_bbox_left", {R(spr)}), 4);
  EXPECT_EQ(Real("sprite_get_bbox_bottom", {R(spr)}), 12);
}

TEST_F(SpriteBuiltins, PrefetchAndFlushReportBadEntries) {
  RValue none = RValue_Undefined();
  // An unknown index is reported on the console, yet the result is 0; the vector sprite at the end
  // of this test gives -1.
  EXPECT_EQ(Real("sprite_prefetch", {R(99)}), 0);
  EXPECT_EQ(console.text, "sprite_prefetch: Sprite id 99 not found\n");
  console.text.clear();
  // The console was just emptied and is compared whole after the next call, so this flush of a
  // valid sprite must write nothing.
  EXPECT_EQ(Real("sprite_flush", {R(Sprite_Find("spr_block"))}), 0);
  EXPECT_EQ(Real("sprite_prefetch_multi", {none}), -1);
  EXPECT_EQ(console.text, "sprite_prefetch_multi: parameter should be array of sprite indices\n");

  // The array value is put together by hand: storage first, then the flags and the kind that make
  // the value an array.
  RValue row;
  row.arr = RefArray_New(&row);
  row.flags = 0;
  row.kind = VALUE_ARRAY;
  RValue zero = R(0), one = R(1), text = Str("x");
  // The string sits between two valid indices. It is reported with its position, but the call as a
  // whole still returns 0.
  RValue_ArraySet(&row, &zero, 0);
  RValue_ArraySet(&row, &text, 1);
  RValue_ArraySet(&row, &one, 2);
  // Kept in held together with the strings made by Str, so the array stays in the fixture's care
  // after the call.
  held.push_back(row);
  console.text.clear();
  EXPECT_EQ(Real("sprite_prefetch_multi", {row}), 0);
  EXPECT_EQ(console.text, "sprite_prefetch_multi: array entry 1 has wrong type\n");

  RValue grid;
  grid.arr = RefArray_New(&grid);
  grid.flags = 0;
  grid.kind = VALUE_ARRAY;
  RValue_ArraySet(&grid, &zero, 0);
  // Adding ARRAY_INDEX_STRIDE to a column selects the next row, so this writes row 1, column 0.
  // Both entries name a valid sprite; it is the second row that makes the call refuse the array
  // with -1.
  RValue_ArraySet(&grid, &zero, ARRAY_INDEX_STRIDE);  // row 1
  held.push_back(grid);
  console.text.clear();
  EXPECT_EQ(Real("sprite_flush_multi", {grid}), -1);
  EXPECT_EQ(console.text, "sprite_flush_multi: array parameter invalid\n");

  Sprite_Data(Sprite_Find("spr_rot"))->kind = 1;
  console.text.clear();
  EXPECT_EQ(Real("sprite_prefetch", {R(Sprite_Find("spr_rot"))}), -1);
  // The id in the message is the index of spr_rot, which is 1 in this game.
  EXPECT_EQ(console.text, "sprite_prefetch: not supported for vector sprites (sprite id 1)\n");
}

TEST_F(SpriteBuiltins, UnsupportedAndInertBuiltins) {
  struct Case {
    const char* name;
    int32_t argc;
    double result;
  };
  const Case cases[] = {
      {"sprite_set_cache_size", 2, 0}, {"sprite_set_cache_size_ext", 3, 0}, {"sprite_get_tpe", 2, 0},
      {"font_set_cache_size", 2, 0},
      {"sprite_add_sprite", 1, -1},    {"sprite_replace_sprite", 2, -1},
  };
  // The parentheses build argc copies of the value 5. With braces the vector would hold just the
  // two listed elements.
  for (const Case& c : cases) EXPECT_EQ(Real(c.name, std::vector<RValue>(size_t(c.argc), R(5))), c.result) << c.name;
  // The text appears twice without a line break, once for each of the two built-ins that return
  // -1. The four cache and page queries before them write nothing.
  EXPECT_EQ(console.text, "unsupported functionunsupported function");
  // The version-2 speed built-ins are not registered for this game's header.
  int32_t index = -1;
  EXPECT_FALSE(Function_Find("sprite_set_speed", &index));
}

}  // namespace
}  // namespace restest
