// The builder: reading the asset sources, its refusals, the link source and the written file.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/Room_Table.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/LinkSource.h"
#include "tools/builder/SourceReader.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture() { return std::string(std::getenv("ZB_SOURCE_DIR")) + "/tests/tools/builder/fixtures/mini"; }

TEST(BuilderSources, ReadsTheFixture) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  ASSERT_EQ(g.sprites.size(), 2u);
  const zbb::Sprite& p = g.sprites[0];
  EXPECT_EQ(p.frames.size(), 2u);
  EXPECT_EQ(p.frames[0].At(1, 0), 0xFF0000FFu);  // R
  // Box from the pixels of both frames.
  EXPECT_EQ(p.bbox[0], 0);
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
  EXPECT_EQ(g.codeNames, expect);
  ASSERT_EQ(g.rooms.size(), 2u);
  EXPECT_EQ(g.rooms[0].code, 9);
  EXPECT_EQ(g.rooms[0].instances[0].code, 8);
  EXPECT_EQ(g.rooms[0].instances[1].id, 100002);
  EXPECT_EQ(g.rooms[0].views[0].follow, 1);
  EXPECT_EQ(g.rooms[0].flags, 1 | 4);
  EXPECT_EQ(g.header.lastInstanceId, 100002u);
  EXPECT_EQ(g.globalCount, 1);
  EXPECT_EQ(g.instanceCount, 2);
}

TEST(BuilderSources, GeneratedArtIsNeverBlank) {
  zbb::Image img = zbb::GenerateArt("coin", 8, 8, 0, 4);
  int opaque = 0;
  for (uint32_t p : img.px) opaque += (p >> 24) != 0;
  EXPECT_GT(opaque, 16);
  EXPECT_NE(zbb::GenerateArt("coin", 8, 8, 1, 4).px, img.px);  // frames differ
}

struct Refusal {
  const char* name;  // the case's test name
  const char* file;
  const char* text;
  const char* message;
};
// Printed as its name, so listed test names are readable and the same on every run.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class BuilderRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BuilderRefusal, NamesFileAndLine) {
  fs::path dir = fs::temp_directory_path() / ("zb_builder_refusal_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(Fixture(), dir, fs::copy_options::recursive);
  {
    std::ofstream out(dir / GetParam().file, std::ios::app);
    out << GetParam().text << "\n";
  }
  zbb::Game g;
  std::string err;
  EXPECT_FALSE(zbb::ReadSources(dir.string(), g, err));
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().file), std::string::npos) << err;
  fs::remove_all(dir);
}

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
                      Refusal{"VariableScope", "variables.txt", "y local", "scope must be"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(BuilderOutput, LinkSourceListsTheTablesInOrder) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  std::string src = zbb::LinkSource(g);
  EXPECT_NE(src.find("const int32_t g_LinkCodeCount = 10;"), std::string::npos);
  EXPECT_LT(src.find("\"zbl_Script_scr_hello\""), src.find("\"zbl_RoomCC_rm_first_12_Create\""));
  // "score" is listed twice and shares one pair.
  EXPECT_NE(src.find("{\"score\", 0}"), std::string::npos);
  EXPECT_NE(src.find("{\"x\", -1}"), std::string::npos);
  EXPECT_EQ(src.find("{\"score\", 2}"), std::string::npos);
  EXPECT_NE(src.find("&g_LinkVariablePairs[0],\n  nullptr};"), std::string::npos);
  EXPECT_NE(src.find("{\"show_debug_message\", 0}"), std::string::npos);
}

TEST(BuilderOutput, PngPagesDecode) {
  zbb::Image img = zbb::GenerateArt("sky", 5, 3, 0, 1);
  std::vector<uint8_t> png;
  ASSERT_TRUE(zbb::EncodePng(img, png));
  png_image im{};
  im.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&im, png.data(), png.size()));
  EXPECT_EQ(im.width, 5u);
  EXPECT_EQ(im.height, 3u);
  im.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(im));
  ASSERT_TRUE(png_image_finish_read(&im, nullptr, px.data(), 0, nullptr));
  uint32_t first = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
  EXPECT_EQ(first, img.px[0]);
}

TEST(BuilderOutput, TheFixtureLoadsInTheRunner) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
  GameData_SetSource(bytes.data(), bytes.size(), "fixture.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_EQ(Sprite_Number(), 2);
  EXPECT_EQ(Sprite_Data(0)->frameCount, 2);
  EXPECT_EQ(Sprite_Data(1)->bboxMode, 2);
  EXPECT_EQ(Object_Find("obj_block"), 2);
  EXPECT_EQ(Object_Data(1)->GetEvent(4, 0)->codeIndex, 3);
  EXPECT_EQ(Room_Find("rm_second"), 1);
  EXPECT_EQ(Room_Data(0)->tileRecords.size(), 1u);
  EXPECT_EQ(Path_Data(0)->GetKind(), 1);
  EXPECT_EQ(Room_OrderCount(), 2);
  UnloadGameData();
}

TEST(BuilderOutput, TheProgramWritesBothFiles) {
  fs::path dir = fs::temp_directory_path() / ("zb_builder_out_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string exe = ZB_BUILDER_EXE;
  std::string cmd = exe + " --sources " + Fixture() + " --out " + (dir / "data.win").string() + " --link-cpp " +
                    (dir / "link.cpp").string();
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_GT(fs::file_size(dir / "data.win"), 100u);
  EXPECT_GT(fs::file_size(dir / "link.cpp"), 100u);
  // The program synthesises its sounds: every audio entry is an Ogg stream.
  ASSERT_TRUE(GameData_LoadFile((dir / "data.win").string().c_str()));
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  ASSERT_EQ(AudioDataChunk_Records().size(), 2u);
  for (const auto& a : AudioDataChunk_Records()) {
    ASSERT_GT(a.length, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), 4), "OggS");
  }
  UnloadGameData();
  std::string bad = exe + " --sources " + (dir / "missing").string() + " --out " + (dir / "x.win").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
