// The builder: reading the asset sources, its refusals, the link source and the written file.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Code_Link.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Random.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/LinkSource.h"
#include "tools/builder/SourceReader.h"

namespace fs = std::filesystem;

namespace {

// The checkout folder comes from the environment, so ZB_SOURCE_DIR has to be set when the tests
// run; a string cannot be built from a null pointer.
std::string Fixture() { return std::string(std::getenv("ZB_SOURCE_DIR")) + "/tests/tools/builder/fixtures/mini"; }

// Pins the counts, indices and names that the fixture gives. Many later tests build on these
// numbers, so a change to the fixture has to be carried through them too.
TEST(BuilderSources, ReadsTheFixture) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  ASSERT_EQ(g.sprites.size(), 2u);
  const zbb::Sprite& p = g.sprites[0];
  EXPECT_EQ(p.frames.size(), 2u);
  // Pixels hold alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque red.
  EXPECT_EQ(p.frames[0].At(1, 0), 0xFF0000FFu);  // R
  // Box from the pixels of both frames.
  EXPECT_EQ(p.bbox[0], 0);
  // Index 2 is the right edge. Edges are inclusive: a sprite 4 wide can have 3 here at most.
  EXPECT_EQ(p.bbox[2], 3);
  EXPECT_EQ(g.sprites[1].collisionKind, 0);
  EXPECT_EQ(g.sprites[1].bbox[3], 6);
  ASSERT_EQ(g.objects.size(), 3u);
  EXPECT_EQ(g.objects[2].parent, 0);
  EXPECT_EQ(g.objects[1].parent, -100);
  EXPECT_EQ(g.objects[2].mask, 1);
  // Code entries: scripts, object events, time lines, instance codes, room codes.
  std::vector<std::string> expect = {"zbl_Script_scr_hello",
                                     "zbl_Object_obj_player_Create_0",
                                     "zbl_Object_obj_player_Step_0",
                                     "zbl_Object_obj_player_Collision_0",
                                     "zbl_Object_obj_solid_Alarm_3",
                                     "zbl_Timeline_tl_intro_0",
                                     "zbl_Timeline_tl_intro_30",
                                     "zbl_Timeline_tl_intro_60",
                                     "zbl_RoomCC_rm_first_5_Create",
                                     "zbl_RoomCC_rm_first_12_Create"};
  // The order matters as well as the names, because a code is referred to by its position in this
  // list.
  EXPECT_EQ(g.codeNames, expect);
  ASSERT_EQ(g.rooms.size(), 2u);
  // Codes 9 and 8 are positions in the list above, counted from 0: the room runs
  // zbl_RoomCC_rm_first_12_Create and its first instance zbl_RoomCC_rm_first_5_Create.
  EXPECT_EQ(g.rooms[0].code, 9);
  EXPECT_EQ(g.rooms[0].instances[0].code, 8);
  EXPECT_EQ(g.rooms[0].instances[1].id, 100002);
  EXPECT_EQ(g.rooms[0].views[0].follow, 1);
  EXPECT_EQ(g.rooms[0].flags, 1 | 4);
  // The header carries the highest instance id in use, here that of the second instance.
  EXPECT_EQ(g.header.lastInstanceId, 100002u);
  // The name score counts twice, once among the globals and once among the instance variables.
  // Only its link pair is shared.
  EXPECT_EQ(g.globalCount, 2);
  EXPECT_EQ(g.instanceCount, 2);
}

TEST(BuilderSources, GeneratedArtIsNeverBlank) {
  zbb::Image img = zbb::GenerateArt("coin", 8, 8, 0, 4);
  int opaque = 0;
  // Adds 1 for each pixel whose alpha byte is not 0. More than 16 of the 64 pixels, a quarter,
  // must be visible.
  for (uint32_t p : img.px) opaque += (p >> 24) != 0;
  EXPECT_GT(opaque, 16);
  EXPECT_NE(zbb::GenerateArt("coin", 8, 8, 1, 4).px, img.px);  // frames differ
}

// One bad addition to the fixture and the refusal it must cause. Keeping the cases as data lets a
// single test body run them, each on a fresh copy of the fixture.
struct Refusal {
  const char* name;  // the case's test name
  const char* file;  // the line is appended here, and the message names this file
  const char* text;
  // Part of the expected error text. Where it holds a line number, as in objects.txt:4, it depends
  // on the length of the fixture's file: three lines there, the added one fourth.
  const char* message;
  const char* otherFile = nullptr;  // a second line the case needs, appended first
  const char* otherText = nullptr;
};
// Printed as its name, so listed test names are readable and the same on every run.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// A copy of the fixture in a folder of its own, removed afterwards.
struct FixtureCopy {
  // The process id is in the name so that test processes running at the same time do not share a
  // folder.
  fs::path dir = fs::temp_directory_path() / ("zb_builder_copy_" + std::to_string(::getpid()));
  FixtureCopy() {
    // Clears what an earlier process with the same id may have left behind; otherwise the copy
    // would meet existing files.
    fs::remove_all(dir);
    fs::copy(Fixture(), dir, fs::copy_options::recursive);
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early.
  ~FixtureCopy() { fs::remove_all(dir); }
  // Adds text at the end of a file, making the file and its folders when they do not exist, as
  // with rooms/02_rm.txt. The text may hold several lines. A file that exists has to end with a
  // line break, or the first added line would join its last one.
  void Append(const std::string& file, const std::string& text) {
    fs::create_directories((dir / file).parent_path());
    std::ofstream out(dir / file, std::ios::app);
    out << text << "\n";
  }
};

class BuilderRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BuilderRefusal, NamesFileAndLine) {
  FixtureCopy copy;
  // The second file goes first because the case builds on it: InstanceCodesCollide needs its room
  // line before the instance line, and both are in the same file.
  if (GetParam().otherFile) copy.Append(GetParam().otherFile, GetParam().otherText);
  copy.Append(GetParam().file, GetParam().text);
  zbb::Game g;
  std::string err;
  EXPECT_FALSE(zbb::ReadSources(copy.dir.string(), g, err));
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  // Besides its message, a refusal has to name the file that holds the bad line.
  EXPECT_NE(err.find(GetParam().file), std::string::npos) << err;
}

// Several values are chosen to catch a check done too late. 4294967297 is 2^32 + 1 and would turn
// into 1 if cut to 32 bits. One frame of 4096x4096 is exactly the limit of 2^24 pixels, so the
// 1024 frames fail on their sum. A tile from left=8 with w=16 ends at 24 on a background 16 wide.
// The lambda at the end names each test after its case, so case names have to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderRefusal,
    ::testing::Values(Refusal{"UnknownKey", "objects.txt", "3 obj_x colour=1", "objects.txt:4: unknown key colour"},
                      Refusal{"IndexOutOfOrder", "objects.txt", "5 obj_gap", "objects.txt:4: index 5 out of order"},
                      Refusal{"DuplicateObject", "objects.txt", "3 obj_player", "duplicate name obj_player"},
                      Refusal{"UnknownSprite", "objects.txt", "3 obj_y sprite=spr_missing", "unknown sprite spr_missing"},
                      Refusal{"UnknownEvent", "events.txt", "obj_player Explode 0", "unknown event Explode"},
                      Refusal{"DuplicateEvent", "events.txt", "obj_player Step 0", "duplicate event"},
                      Refusal{"FrameCount", "sprites.txt", "2 spr_bad w=4 h=3 art=pal:player.txt", "has 2 frames, expected 1"},
                      Refusal{"UnknownObject", "rooms/01_rm_second.txt", "instance obj_nothing", "unknown object obj_nothing"},
                      Refusal{"VariableScope", "variables.txt", "y local", "scope must be"},
                      // A line of keys only has no kind to read.
                      Refusal{"RoomLineOfKeysOnly", "rooms/01_rm_second.txt", "w=5 h=6", "01_rm_second.txt:2: a record starts with its kind"},
                      // Names become C++ names in the generated sources.
                      Refusal{"NameNotAnIdentifier", "objects.txt", "3 obj-bad", "obj-bad is not a C++ identifier"},
                      Refusal{"NameStartsWithADigit", "scripts.txt", "1 2scr", "2scr is not a C++ identifier"},
                      Refusal{"NameIsAKeyword", "objects.txt", "3 class", "class is a C++ keyword"},
                      Refusal{"NameIsReserved", "sounds.txt", "2 __snd", "__snd is reserved"},
                      Refusal{"RoomNameNotAnIdentifier", "rooms/02_rm.txt", "room rm-x", "rm-x is not a C++ identifier"},
                      Refusal{"VariableNotAnIdentifier", "variables.txt", "my.var instance", "my.var is not a C++ identifier"},
                      Refusal{"NameOfTwoKinds", "paths.txt", "1 spr_coin", "spr_coin (path) is already defined: sprite"},
                      Refusal{"CodeTokenNotAWord", "rooms/01_rm_second.txt", "instance obj_player code=a-b", "code token a-b"},
                      // rm + first_12 and rm_first + 12 would be one function.
                      Refusal{"RoomCodesCollide", "rooms/02_rm.txt", "room rm code=first_12", "already made by rm_first/12"},
                      Refusal{"InstanceCodesCollide", "rooms/02_rm.txt", "instance obj_player code=first_5",
                              "already made by rm_first/5", "rooms/02_rm.txt", "room rm"},
                      // Integers are decimal, checked against their range; hex only for colours.
                      Refusal{"IntegerPast32Bits", "objects.txt", "3 obj_w depth=4294967297", "depth=4294967297 out of range"},
                      Refusal{"IntegerPast64Bits", "objects.txt", "3 obj_w depth=99999999999999999999", "out of range"},
                      Refusal{"HexWhereDecimal", "objects.txt", "3 obj_h depth=0x10", "bad integer depth=0x10"},
                      Refusal{"FlagNotZeroOrOne", "objects.txt", "3 obj_f visible=2", "visible=2 out of range 0 to 1"},
                      // Frames of a sprite are refused before any is made: together they may not pass 2^24 pixels.
                      Refusal{"FramesPastThePixelLimit", "sprites.txt", "2 spr_huge w=4096 h=4096 frames=1024 art=gen:h",
                              "sprites.txt:4: 1024 frames of 4096x4096 are more than 16777216 pixels"},
                      Refusal{"NegativeSize", "sprites.txt", "2 spr_n w=-4 h=3 art=gen:n", "w=-4 out of range"},
                      Refusal{"ColourPast32Bits", "rooms/01_rm_second.txt", "instance obj_player colour=0x1FFFFFFFF", "bad colour"},
                      Refusal{"ColourNotHex", "rooms/01_rm_second.txt", "instance obj_player colour=0xZZ", "bad colour"},
                      Refusal{"RealNotFinite", "rooms/01_rm_second.txt", "instance obj_player xscale=inf", "bad number inf"},
                      Refusal{"RealPastAFloat", "rooms/01_rm_second.txt", "instance obj_player xscale=1e300", "bad number 1e300"},
                      Refusal{"PathPointGarbage", "paths.txt", "1 pth_b points=0:0,1:2x", "bad number 2x"},
                      Refusal{"SubtypeNotDecimal", "events.txt", "obj_player Alarm 0x3", "bad integer 0x3"},
                      Refusal{"PaletteBadHex", "art/bad.txt", "c 00GG00FF\nframe\nc", "art/bad.txt:1: palette line must be",
                              "sprites.txt", "2 spr_bad w=1 h=1 art=pal:bad.txt"},
                      // Boxes lie inside the sprite, left to right and top to bottom.
                      Refusal{"BoxOutsideTheSprite", "sprites.txt", "2 spr_b w=4 h=3 frames=2 bbox=0,0,4,2 art=pal:player.txt",
                              "bbox 0,0,4,2 is outside the 4x3 sprite"},
                      Refusal{"BoxReversed", "sprites.txt", "2 spr_b w=4 h=3 frames=2 bbox=3,0,1,2 art=pal:player.txt",
                              "left > right or top > bottom"},
                      Refusal{"TileOutsideItsBackground", "rooms/01_rm_second.txt", "tile bg_sky left=8 w=16 h=8",
                              "is outside the 16x8 background bg_sky"},
                      // Keys the data has no place for are not taken and dropped.
                      Refusal{"SeparateMasksKey", "sprites.txt", "2 spr_s w=4 h=3 frames=2 sep=1 art=pal:player.txt", "unknown key sep"},
                      Refusal{"TileSetKey", "backgrounds.txt", "1 bg_t w=16 h=16 tile=1", "unknown key tile"},
                      Refusal{"TileWidthKey", "backgrounds.txt", "1 bg_t w=16 h=16 tw=16", "unknown key tw"},
                      Refusal{"TileHeightKey", "backgrounds.txt", "1 bg_t w=16 h=16 th=16", "unknown key th"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Each topic of the game lists the built-ins it calls; a name listed twice keeps one slot.
TEST(BuilderSources, FunctionListedTwiceKeepsOneSlot) {
  FixtureCopy copy;
  // The fixture already lists this name, so the reader meets it three times.
  copy.Append("functions.txt", "show_debug_message\nshow_debug_message");
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(copy.dir.string(), g, err)) << err;
  EXPECT_EQ(std::count(g.functions.begin(), g.functions.end(), "show_debug_message"), 1);
}

// The load gives the table's entry i instance slot i, so instance variables must come right after
// the globals whatever the order of the lines.
TEST(BuilderSources, VariableTableGroupsGlobalsThenInstancesThenBuiltins) {
  FixtureCopy copy;
  // The lines are added in the reverse of the table's order, so a reader that merely kept the
  // order of the lines would fail.
  copy.Append("variables.txt", "zz_builtin builtin\nzz_instance instance\nzz_global global");
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(copy.dir.string(), g, err)) << err;
  // Gives the position of a name in the table, or the table's size when the name is not there.
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < g.variables.size(); ++i)
      if (g.variables[i].name == name) return i;
    return g.variables.size();
  };
  ASSERT_LT(at("zz_builtin"), g.variables.size());
  // The fixture has two globals, so the added one is the third and gets id 2.
  EXPECT_EQ(g.variables[at("zz_global")].id, g.globalCount - 1);
  // Instance ids carry on from the globals: with three of each, the last instance variable has id
  // 5.
  EXPECT_EQ(g.variables[at("zz_instance")].id, g.globalCount + g.instanceCount - 1);
  // Built-in variables take no slot in the file's numbering, which is written as -1.
  EXPECT_EQ(g.variables[at("zz_builtin")].id, -1);
  EXPECT_LT(at("zz_instance"), at("zz_builtin"));
  // The first six entries are the globals and instance variables, so a -1 among them would mean
  // that a built-in had slipped in between.
  for (size_t i = 0; i < size_t(g.globalCount + g.instanceCount); ++i) EXPECT_NE(g.variables[i].id, -1) << i;
}

TEST(BuilderSources, NumbersAreDecimalAndColoursMayBeHex) {
  FixtureCopy copy;
  // A leading zero does not mean octal: 010 is ten, not eight.
  copy.Append("objects.txt", "3 obj_oct depth=010");
  copy.Append("rooms/01_rm_second.txt", "instance obj_oct colour=0x00FF00 x=-007");
  // The same kind of colour in decimal: 4278190335 is 0xFF0000FF.
  copy.Append("rooms/01_rm_second.txt", "instance obj_oct colour=4278190335");
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(copy.dir.string(), g, err)) << err;
  EXPECT_EQ(g.objects[3].depth, 10);
  // The fixture gives this room no instances of its own, so the two added ones are numbers 0 and
  // 1.
  ASSERT_EQ(g.rooms[1].instances.size(), 2u);
  EXPECT_EQ(g.rooms[1].instances[0].colour, 0x00FF00u);
  EXPECT_EQ(g.rooms[1].instances[0].x, -7);
  EXPECT_EQ(g.rooms[1].instances[1].colour, 0xFF0000FFu);
}

// Two instances of one room that name the same code share its entry. This differs from the refused
// collisions, where two different pairs of room and code would produce the same function name.
TEST(BuilderSources, OneRoomCodeSharedByItsRoomAndInstancesIsOneEntry) {
  FixtureCopy copy;
  copy.Append("rooms/01_rm_second.txt", "instance obj_player code=7");
  copy.Append("rooms/01_rm_second.txt", "instance obj_block code=7");
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(copy.dir.string(), g, err)) << err;
  EXPECT_EQ(g.rooms[1].instances[0].code, g.rooms[1].instances[1].code);
  EXPECT_EQ(g.codeNames[size_t(g.rooms[1].instances[0].code)], "zbl_RoomCC_rm_second_7_Create");
}

// Searches the generated source for exact pieces of text, so a change to its layout or spacing
// needs a change here too.
TEST(BuilderOutput, LinkSourceListsTheTablesInOrder) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  std::string src = zbb::LinkSource(g);
  EXPECT_NE(src.find("const int32_t g_LinkCodeCount = 10;"), std::string::npos);
  // Comparing the positions of the first and the last code name shows that the source keeps the
  // order of the code list.
  EXPECT_LT(src.find("\"zbl_Script_scr_hello\""), src.find("\"zbl_RoomCC_rm_first_12_Create\""));
  // "score" is listed twice and shares one pair.
  EXPECT_NE(src.find("{\"score\", 0}"), std::string::npos);
  // A built-in variable starts with -1 here too, as in the variable table.
  EXPECT_NE(src.find("{\"x\", -1}"), std::string::npos);
  EXPECT_EQ(src.find("{\"score\", 2}"), std::string::npos);
  // Globals, then instance variables, then built-ins: the second "score" shares the first one's pair.
  EXPECT_NE(src.find("&g_LinkVariablePairs[2],\n  &g_LinkVariablePairs[0],\n  &g_LinkVariablePairs[3],\n  nullptr};"),
            std::string::npos);
  EXPECT_NE(src.find("{\"show_debug_message\", 0}"), std::string::npos);
  // Scripts and events are declared with their own signatures and kinds.
  EXPECT_NE(src.find("void zbl_Script_scr_hello(CInstance* self, CInstance* other, RValue* result, int32_t argc, "
                     "RValue** args) __attribute__((weak));"),
            std::string::npos);
  EXPECT_NE(src.find("void zbl_Object_obj_player_Step_0(CInstance* self, CInstance* other) __attribute__((weak));"),
            std::string::npos);
  // A script's function goes in the last field and an event's in the one before it, with null in
  // the other, since the two kinds have different signatures.
  EXPECT_NE(src.find("{\"zbl_Script_scr_hello\", LINK_CODE_SCRIPT, nullptr, zbl_Script_scr_hello}"), std::string::npos);
  EXPECT_NE(src.find("{\"zbl_Timeline_tl_intro_30\", LINK_CODE_EVENT, zbl_Timeline_tl_intro_30, nullptr}"),
            std::string::npos);
  EXPECT_NE(src.find("record->stackTraceHead = &g_LinkStackTraceHead;"), std::string::npos);
}

TEST(BuilderOutput, IdsHeaderNamesEveryAsset) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  // Asset names become plain constants. The V_ and F_ names are references to a field of a link
  // pair instead, so code using them reads whatever the pair holds at that moment.
  std::string h = zbb::IdsHeader(g);
  for (const char* line : {"inline constexpr int32_t obj_block = 2;", "inline constexpr int32_t spr_coin = 1;",
                           "inline constexpr int32_t bg_sky = 0;", "inline constexpr int32_t mus_level = 1;",
                           "inline constexpr int32_t rm_second = 1;", "inline constexpr int32_t scr_hello = 0;",
                           "inline constexpr int32_t pth_arc = 0;", "inline constexpr int32_t tl_intro = 0;",
                           // score is listed twice but has one pair and one name.
                           "inline constexpr const int32_t& V_score = g_LinkVariablePairs[0].id;",
                           "inline constexpr const int32_t& V_x = g_LinkVariablePairs[3].id;",
                           "extern LinkVariablePair g_LinkVariablePairs[5];",
                           "inline constexpr const int32_t& F_debug_get_callstack = g_LinkFunctionPairs[2].index;",
                           "void zbl_Object_obj_solid_Alarm_3(CInstance* self, CInstance* other);"})
    EXPECT_NE(h.find(line), std::string::npos) << line;
  // Makes sure that the second listing of score did not get a pair of its own.
  EXPECT_EQ(h.find("V_score = g_LinkVariablePairs[4]"), std::string::npos);
}

// Encodes an image and reads it back with libpng, which checks the encoder against an independent
// decoder.
TEST(BuilderOutput, PngPagesDecode) {
  zbb::Image img = zbb::GenerateArt("sky", 5, 3, 0, 1);
  std::vector<uint8_t> png;
  ASSERT_TRUE(zbb::EncodePng(img, png));
  png_image im{};
  // libpng refuses the image structure unless its version is filled in before the first call.
  im.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&im, png.data(), png.size()));
  EXPECT_EQ(im.width, 5u);
  EXPECT_EQ(im.height, 3u);
  // Set after the header has been read, because that call fills in the file's own format.
  // PNG_IMAGE_SIZE below depends on this choice: 5 x 3 x 4 = 60 bytes.
  im.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(im));
  ASSERT_TRUE(png_image_finish_read(&im, nullptr, px.data(), 0, nullptr));
  // Puts the four bytes together with red lowest and alpha highest, the layout of Image pixels.
  uint32_t first = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
  EXPECT_EQ(first, img.px[0]);
}

// Takes the fixture through the whole way: read the sources, write the data file in memory, load
// it with the runner's own loader and look at the runner's tables.
TEST(BuilderOutput, TheFixtureLoadsInTheRunner) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
  // Only a pointer and a size are handed over, so bytes has to stay alive and unchanged until the
  // data is unloaded.
  GameData_SetSource(bytes.data(), bytes.size(), "fixture.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_EQ(Sprite_Number(), 2);
  EXPECT_EQ(Sprite_Data(0)->frameCount, 2);
  EXPECT_EQ(Sprite_Data(1)->bboxMode, 2);
  EXPECT_EQ(Object_Find("obj_block"), 2);
  // Code 3 is zbl_Object_obj_player_Collision_0 in the list of ReadsTheFixture, so the event of
  // object 1 is tied to the right code.
  EXPECT_EQ(Object_Data(1)->GetEvent(4, 0)->codeIndex, 3);
  EXPECT_EQ(Room_Find("rm_second"), 1);
  EXPECT_EQ(Room_Data(0)->tileRecords.size(), 1u);
  EXPECT_EQ(Path_Data(0)->GetKind(), 1);
  EXPECT_EQ(Room_OrderCount(), 2);
  // The loaded game is global state, so it is dropped before another test loads its own.
  UnloadGameData();
}

// Reads four bytes in the machine's own order. memcpy is used because the position need not be
// aligned. The caller makes sure that at + 4 lies within the data.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t w = 0;
  std::memcpy(&w, b.data() + at, 4);
  return w;
}

// Data older than bytecode version 15 carries its code in the older form: an entry is its name, its
// length and its code, whose five-bit opcodes the loader's renumbering turns back into the assembled
// instructions. An instruction the older form has no opcode for is refused with its entry's name.
TEST(BuilderOutput, CodeOlderThanVersion15HasTheOlderForm) {
  const char* listing = R"(
top:
  push.d 1.5
  push.s "text"
  push.v global.g
  pop.v.v self.h
  add.v.v
  mul.d.d
  shr.i.i
  conv.d.v
  neg.i
  set.d.d lt
  set.v.v ge
  dup.v 0
  pushenv after
  popenv top
  call.i show_message 1
  bt top
  bf after
  b after
  ret.v
  exit.i
  break.e 1
after:
)";
  zbb::Game g;
  // Set before assembling and writing; the writer goes by it when it chooses the older form.
  g.header.version = 14;
  std::string err;
  ASSERT_EQ(zbb::AssembleCode(g, "older", listing, err), 0) << err;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
  // The outer header takes 8 bytes and the first chunk's name and length another 8, so 17 is the
  // second byte of that chunk's data.
  EXPECT_EQ(bytes[17], 14) << "the header's version byte";
  // Walks the chunks from the first one, after the outer header. Each is a four-letter name, a
  // length and that many bytes, so the next one lies 8 + length further on.
  size_t chunk = 8;
  while (chunk + 8 <= bytes.size() && std::memcmp(bytes.data() + chunk, "CODE", 4) != 0)
    chunk += 8 + WordAt(bytes, chunk + 4);
  // The walk also stops when it runs out of data, and this tells that apart from finding the
  // chunk.
  ASSERT_LT(chunk + 8, bytes.size()) << "no CODE chunk";
  // The chunk's data begins with the number of entries, followed by the position of each, counted
  // from the start of the file.
  ASSERT_EQ(WordAt(bytes, chunk + 8), 1u);
  const size_t entry = WordAt(bytes, chunk + 12);
  const std::vector<uint8_t>& want = g.bytecode[0].code;
  // The second word of an entry is the length of its code, and the code itself starts at entry +
  // 8.
  ASSERT_EQ(WordAt(bytes, entry + 4), want.size());
  std::vector<uint8_t> code(bytes.begin() + std::ptrdiff_t(entry + 8), bytes.begin() + std::ptrdiff_t(entry + 8 + want.size()));
  // Works in place, so it is given a copy of the written code.
  Bytecode_RemapOldOpcodes(code.data(), code.size());
  // Operands hold reference chains and string indices; every instruction word comes back.
  for (size_t at = 0; at < want.size();) {
    // The step is taken from the assembled code, not from the written one, so a wrong word in the
    // output fails its own check without throwing the walk off.
    const uint32_t w = WordAt(want, at);
    EXPECT_EQ(WordAt(code, at), w) << "at " << at;
    const uint32_t type = (w >> 16) & 15;
    // Bit 30 says that an operand follows, and the type gives its size: 8 bytes for types 0 and 3,
    // 4 for the others up to 7, none above that. A word of type 0 with an operand moves on by 12,
    // one without by 4.
    at += 4 + ((w & (1u << 30)) ? (type == 0 || type == 3 ? 8 : type <= 7 ? 4 : 0) : 0);
  }

  // Forms the assembler accepts even for version 14; the refusal comes only when the file is
  // written.
  for (const char* newer : {"popz.v", "push.i.e -3", "push.l.v count", "push.g.v g", "push.b.v @room"}) {
    zbb::Game h;
    h.header.version = 14;
    ASSERT_EQ(zbb::AssembleCode(h, "newer", newer, err), 0) << err;
    EXPECT_FALSE(zbb::WriteGameData(h, bytes, err)) << newer;
    // rfind with position 0 checks that the message starts this way. The instruction's hex digits
    // come between this part and the one checked below.
    EXPECT_EQ(err.rfind("bytecode of newer: the instruction 0x", 0), 0u) << newer << ": " << err;
    EXPECT_NE(err.find(" at 0 has no form before version 15"), std::string::npos) << newer << ": " << err;
  }
}

// The usage block follows the game speed only in version-2 data that asks for one; the runner keeps where it is.
TEST(BuilderOutput, TheUsageBlockIsReadOnlyWhereTheHeaderHasOne) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  g.header.gameSpeed = 50;
  zbb::UsageStats usage;
  usage.enable = 7;
  // Gives the sixteen id bytes different values, 0xA0 to 0xAF, so a shifted or partial copy is
  // noticed.
  for (int i = 0; i < 16; ++i) usage.gameId[i] = uint8_t(0xA0 + i);
  // The three rows are version 2 with a block, version 2 without one, and version 1, where a block
  // that is set in the header must still not be read.
  struct Case {
    uint32_t major;
    bool block;
    bool read;
  } cases[] = {{2, true, true}, {2, false, false}, {1, true, false}};
  for (const Case& c : cases) {
    g.header.major = c.major;
    // The same game serves each row, so a block left from the row before has to be removed first.
    g.header.usage.reset();
    if (c.block) g.header.usage = usage;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
    GameData_SetSource(bytes.data(), bytes.size(), "fixture.win");
    ASSERT_TRUE(LoadGameData()) << GameData_LastError();
    SCOPED_TRACE("major " + std::to_string(c.major) + (c.block ? " with a block" : " without one"));
    // Asserted, because the lines below read through the pointer when a block is expected.
    ASSERT_EQ(g_Header.usageBlock != nullptr, c.read);
    if (c.major == 2) { EXPECT_EQ(g_Header.gameSpeed, 50.0f); }
    if (c.read) {
      uint32_t enable = 0;
      std::memcpy(&enable, g_Header.usageBlock, 4);
      EXPECT_EQ(enable, 7u);
      // The id starts 8 bytes into the block; the enable word is at its start.
      EXPECT_EQ(std::memcmp(g_Header.usageBlock + 8, usage.gameId, 16), 0);
    }
    UnloadGameData();
  }
}

TEST(BuilderOutput, VersionTwoDataLoadsWithTheSameAssetsAndItsGameSpeed) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  // A copy of the first sprite becomes sprite 2, of kind 1 and without frames, so the load has to
  // deal with both sorts of record side by side.
  g.sprites.push_back(g.sprites[0]);
  g.sprites.back().name = "spr_vector";
  g.sprites.back().kind = 1;  // an extended record: its playback words come only in version-2 data
  g.sprites.back().frames.clear();
  g.header.gameSpeed = 50;
  // Version 2 first: the version-1 load after it must not keep its game speed.
  for (uint32_t major : {2u, 1u}) {
    g.header.major = major;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
    GameData_SetSource(bytes.data(), bytes.size(), "fixture.win");
    ASSERT_TRUE(LoadGameData()) << "major " << major << ": " << GameData_LastError();
    EXPECT_EQ(g_Header.version2, major == 2);
    // In version-1 data the speed of 50 is not carried over, and the 0 expected here also shows
    // that the load before it left nothing behind.
    EXPECT_EQ(g_Header.gameSpeed, major == 2 ? 50.0f : 0.0f);
    if (major == 2) { EXPECT_EQ(g_TimingSource.fixedRate, 50.0) << "the header's speed is the timing source's"; }
    EXPECT_EQ(Sprite_Data(0)->frameCount, 2) << major;
    // The second frame is checked because it would be the first to go wrong if the records before
    // it were read with the wrong length.
    EXPECT_NE(Sprite_Data(0)->entries[1], nullptr) << major;
    EXPECT_EQ(Sprite_Data(2)->kind, 1) << major;
    if (major == 2) { EXPECT_EQ(Sprite_Data(2)->playbackSpeedType, 1); }
    EXPECT_EQ(Background_Number(), int32_t(g.backgrounds.size())) << major;
    EXPECT_EQ(Background_Data(0)->tileData, nullptr) << "no tile-set data, major " << major;
    UnloadGameData();
  }
  // The version-2 load changed this process-wide setting, and unloading is not relied on to reset
  // it, so later tests start from the defaults.
  g_TimingSource = TimingSource{};
}

// Runs the real program instead of calling its functions, which covers the command line, the files
// on disk and the exit status.
TEST(BuilderOutput, TheProgramWritesBothFiles) {
  fs::path dir = fs::temp_directory_path() / ("zb_builder_out_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string exe = ZB_BUILDER_EXE;
  std::string cmd = exe + " --sources " + Fixture() + " --out " + (dir / "data.win").string() + " --link-cpp " +
                    (dir / "link.cpp").string() + " --ids-header " + (dir / "GameIds.h").string();
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_GT(fs::file_size(dir / "data.win"), 100u);
  EXPECT_GT(fs::file_size(dir / "link.cpp"), 100u);
  EXPECT_GT(fs::file_size(dir / "GameIds.h"), 100u);
  // An unchanged generated file is not written again.
  auto written = fs::last_write_time(dir / "GameIds.h");
  // Dated back by an hour, so that a rewrite in the next run would show even where file times are
  // coarse.
  fs::last_write_time(dir / "GameIds.h", written - std::chrono::hours(1));
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  // The second run used the same sources, so the header came out the same and has to keep its old
  // time.
  EXPECT_EQ(fs::last_write_time(dir / "GameIds.h"), written - std::chrono::hours(1));
  // The program synthesises its sounds: every audio entry is an Ogg stream.
  ASSERT_TRUE(GameData_LoadFile((dir / "data.win").string().c_str()));
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  ASSERT_EQ(AudioDataChunk_Records().size(), 2u);
  for (const auto& a : AudioDataChunk_Records()) {
    // Makes sure that there are more than four bytes before the first four are read.
    ASSERT_GT(a.length, 4u);
    // An Ogg stream starts with the letters OggS.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), 4), "OggS");
  }
  UnloadGameData();
  // A source folder that does not exist must give a failing exit status. The error text is sent
  // away to keep the test output readable.
  std::string bad = exe + " --sources " + (dir / "missing").string() + " --out " + (dir / "x.win").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
