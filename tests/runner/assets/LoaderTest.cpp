// Loading builder-made game data: header, options, asset records and texture pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Language_Manager.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = fixture::Build(fixture::MiniGame());
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  }
  void TearDown() override { UnloadGameData(); }
  std::vector<uint8_t> bytes;
};

TEST_F(LoaderTest, HeaderFieldsOfThisGame) {
  EXPECT_EQ(g_Header.bytecodeVersion, 16);
  EXPECT_EQ(g_Header.debugFlag, 1);
  EXPECT_EQ(g_Header.majorVersion, 1u);
  EXPECT_FALSE(g_Header.version2);
  EXPECT_EQ(g_Header.gameName, "MorvelEditor");
  EXPECT_EQ(g_Header.configName, "Default");
  EXPECT_EQ(g_Header.defaultWidth, 384);
  EXPECT_EQ(g_Header.defaultHeight, 216);
  EXPECT_EQ(g_Header.infoFlags, 0x8D0u);
  EXPECT_EQ(g_Header.featureFlags & 4, 4u);
  EXPECT_EQ(g_Header.lastInstanceId, 100002);
  EXPECT_EQ(g_Header.lastTileId, 10000001);
}

TEST_F(LoaderTest, OptionsAndTheirRunnerConstants) {
  EXPECT_TRUE(g_Options.newAudio);
  EXPECT_EQ(g_Options.sleepMargin, 0);
  EXPECT_TRUE(g_Options.drawColourSet);
  EXPECT_EQ(g_Options.drawColour, 4294967295u);
  // The two runner settings never become game constants.
  EXPECT_TRUE(g_Options.constants.empty());
}

TEST_F(LoaderTest, SpriteRecordsAndMasks) {
  ASSERT_EQ(Sprite_Number(), 2);
  CSprite* s = Sprite_Data(0);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(Sprite_Name(0), "spr_block");
  EXPECT_EQ(Sprite_Find("spr_rot"), 1);
  EXPECT_EQ(Sprite_Find("SPR_ROT"), -1);
  EXPECT_STREQ(Sprite_Name(7), "<undefined>");
  EXPECT_EQ(s->width, 32);
  EXPECT_EQ(s->frameCount, 2);
  EXPECT_EQ(s->bboxLeft, 1);
  EXPECT_EQ(s->bboxTop, 2);
  EXPECT_EQ(s->bboxRight, 30);
  EXPECT_EQ(s->bboxBottom, 31);
  EXPECT_EQ(s->radius, 36);  // ceil(sqrt(16^2 + 32^2))
  EXPECT_TRUE(s->precise);
  EXPECT_FALSE(s->rotatedRect);
  EXPECT_FALSE(Sprite_Data(1)->precise);
  EXPECT_TRUE(Sprite_Data(1)->rotatedRect);
  // One mask for two frames: frames share it.
  EXPECT_EQ(s->dataMaskCount, 1);
  EXPECT_FALSE(s->separateMasks);
  EXPECT_TRUE(Sprite_Data(1)->separateMasks);
  s->UnpackMasks();
  ASSERT_TRUE(s->masksReady);
  EXPECT_EQ(s->masks[0][0], 1);
  EXPECT_EQ(s->masks[0][5 * 32 + 9], 1);
  // The union of both frames.
  EXPECT_EQ(s->masks[0][31 * 32 + 31], 1);
  EXPECT_EQ(s->masks[0][1], 0);
  EXPECT_EQ(s->GetTexture(-1), s->GetTexture(1));
}

TEST_F(LoaderTest, TexturePageItemsNameTextureIds) {
  CSprite* s = Sprite_Data(0);
  ASSERT_GE(Texture_RecordCount(), 1);
  TPageEntry* e = s->GetTexture(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->w, 10);  // the page holds the drawn columns 0 to 9 of the frame
  EXPECT_EQ(e->oWidth, 32);
  const TextureRecord* t = Texture_Record(e->tp);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->textureId, e->tp);
  ASSERT_GT(t->pngSize, 8u);
  EXPECT_EQ(t->png[1], 'P');
  EXPECT_EQ(Background_Data(0)->GetWidth(), 64);
  EXPECT_EQ(Background_Data(0)->GetHeight(), 16);
  EXPECT_EQ(Background_Find("bg_sky"), 0);
}

TEST_F(LoaderTest, PathsScriptsTimelinesAndSounds) {
  CPath* p = Path_Data(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Polyline().size(), 5u);  // closed square repeats its first point
  EXPECT_FLOAT_EQ(p->GetLength(), 40.0f);
  EXPECT_EQ(Script_Find("scr_two"), 1);
  EXPECT_EQ(Script_Data(0)->codeIndex, 0);
  CTimeLine* t = TimeLine_Get(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetCount(), 3);
  EXPECT_EQ(t->GetMomentTime(2), 5);
  ASSERT_EQ(SoundChunk_Records().size(), 1u);
  EXPECT_STREQ(SoundChunk_Records()[0].name, "snd_jump");
  EXPECT_EQ(SoundChunk_Records()[0].kind, 103u);
  ASSERT_EQ(AudioDataChunk_Records().size(), 1u);
  EXPECT_EQ(AudioDataChunk_Records()[0].length, 4u);
}

TEST_F(LoaderTest, EveryLoadWorksOnAFreshCopy) {
  TPageEntry* before = Sprite_Data(0)->GetTexture(0);
  int16_t id = before->tp;
  // The source bytes are untouched: loading again renumbers the same way.
  ASSERT_TRUE(fixture::Load(bytes));
  EXPECT_EQ(Sprite_Data(0)->GetTexture(0)->tp, id);
  EXPECT_FALSE(Wad_ContainsPointer(bytes.data()));
  EXPECT_TRUE(Wad_ContainsPointer(Sprite_Data(0)->GetTexture(0)));
}

TEST(PathTest, PositionsAndSmoothing) {
  CPath p;
  p.SetClosed(false);
  p.AddPoint(0, 0, 100);
  p.AddPoint(100, 0, 100);
  p.AddPoint(100, 100, 100);
  float x, y, s;
  p.GetPosition(0.5f, &x, &y, &s);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 0);
  // The single components agree with the whole position (here three quarters along, speed halved).
  p.ChangePoint(2, 100, 100, 50);
  p.GetPosition(0.75f, &x, &y, &s);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 50);
  EXPECT_FLOAT_EQ(s, 75);
  EXPECT_FLOAT_EQ(p.XPosition(0.75f), x);
  EXPECT_FLOAT_EQ(p.YPosition(0.75f), y);
  EXPECT_FLOAT_EQ(p.SpeedPosition(0.75f), s);
  p.ChangePoint(2, 100, 100, 100);
  p.SetKind(1);
  p.SetPrecision(1);
  ASSERT_EQ(p.Polyline().size(), 3u);
  // (A + 2B + C) / 4 with A, C the midpoints (50, 0) and (100, 50), B the middle point.
  EXPECT_FLOAT_EQ(p.Polyline()[1].x, 87.5f);
  EXPECT_FLOAT_EQ(p.Polyline()[1].y, 12.5f);
  p.SetPrecision(9);
  EXPECT_EQ(p.GetPrecision(), 8);
  p.SetKind(2);
  EXPECT_EQ(p.GetKind(), 0);
  p.InsertPoint(p.GetNumber() + 1, 1, 1, 1);
  EXPECT_EQ(p.GetNumber(), 3);
  p.InsertPoint(p.GetNumber(), 1, 1, 1);
  EXPECT_EQ(p.GetNumber(), 4);
}

TEST(TimeLineTest, MomentSearchAndEditing) {
  CTimeLine t;
  t.AddScript(10, 1);
  t.AddScript(0, 2);
  t.AddScript(5, 3);
  t.AddScript(5, 4);  // a moment at that time exists: unchanged
  ASSERT_EQ(t.GetCount(), 3);
  EXPECT_EQ(t.GetEvent(1)->script, 3);
  EXPECT_EQ(t.FirstAtOrAfter(6), 2);
  EXPECT_EQ(t.FirstAtOrAfter(11), 3);
  EXPECT_EQ(t.LastAtOrBefore(4), 0);
  EXPECT_EQ(t.LastAtOrBefore(-1), -1);
  t.ClearMoment(5);
  EXPECT_EQ(t.GetCount(), 3);  // the arrays keep their length
  EXPECT_EQ(t.GetMomentTime(1), 10);
  EXPECT_EQ(t.GetMomentTime(2), 10);
  EXPECT_TRUE(t.GetEvent(2)->Empty());
}

}  // namespace

namespace {

TEST_F(LoaderTest, PreciseTestsThroughTheCoreServices) {
  const SpriteGeometry* g = Sprite_Geometry(0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->xOrigin, 16);
  EXPECT_EQ(g->frameCount, 2);
  EXPECT_TRUE(g->precise);
  EXPECT_NE(Sprite_Geometry(1), g);
  // Sprite 0 at (100, 50): frame pixel (0, 0) is solid, (5, 0) is not; origin (16, 0).
  MaskPose pose{0, {84, 50, 115, 81}, 100, 50, 1, 1, 0};
  EXPECT_TRUE(g_CoreServices.gameData.maskTestPoint(g, pose, 84, 50));
  EXPECT_FALSE(g_CoreServices.gameData.maskTestPoint(g, pose, 89, 50));
  EXPECT_TRUE(g_CoreServices.gameData.maskTestRect(g, pose, 92, 54, 94, 56));  // holds pixel (9, 5)
  EXPECT_FALSE(g_CoreServices.gameData.maskTestRect(g, pose, 86, 52, 90, 53));
  EXPECT_TRUE(g_CoreServices.gameData.maskTestLine(g, pose, 80, 55, 100, 55));
  // Against sprite 1 (solid everywhere) placed over pixel (9, 5) only.
  // Sprite 1's mask is its box (1, 2)-(30, 31): its pixel (5, 5) lies under (93, 55).
  MaskPose other{0, {93, 55, 93, 55}, 104, 50, 1, 1, 0};
  EXPECT_TRUE(g_CoreServices.gameData.maskTestMask(g, pose, Sprite_Geometry(1), other));
  other.box = {94, 55, 94, 55};
  other.x = 105;
  EXPECT_FALSE(g_CoreServices.gameData.maskTestMask(g, pose, Sprite_Geometry(1), other));
}

// The geometry the core holds is the sprite's state at every moment: a change of box, origin, collision kind or
// masks made after the query shows through the geometry given before it, and the next query counts the masks
// the mask tests will use then.
TEST_F(LoaderTest, AGeometryFollowsEveryChangeOfItsSprite) {
  CSprite* s = Sprite_Data(0);
  const SpriteGeometry* held = Sprite_Geometry(0);
  ASSERT_NE(held, nullptr);
  struct Case {
    const char* change;
    void (*apply)(CSprite*);
    int32_t masks;
  } cases[] = {
      {"as loaded: one packed mask for both frames", [](CSprite*) {}, 1},
      {"offset", [](CSprite* t) { t->xOrigin = 3, t->yOrigin = -4; }, 1},
      {"box of the manual mode", [](CSprite* t) { t->SetBBoxMode(2), t->SetBBox(4, 5, 6, 7); }, 1},
      {"masks unpacked", [](CSprite* t) { t->UnpackMasks(); }, 1},
      {"not precise", [](CSprite* t) { t->SetPrecise(false); }, 1},
      {"masks and their data gone", [](CSprite* t) { t->FreeMasks(), t->dataMasks = nullptr, t->dataMaskCount = 0; }, 0},
      {"a mask a frame made", [](CSprite* t) { t->masks.assign(2, std::vector<uint8_t>(32 * 32, 1)), t->masksReady = true; }, 2},
      // The game's pages hold no frame images to make masks from.
      {"the other sprite's frames and fields", [](CSprite* t) { t->Assign(Sprite_Data(1)); }, 0},
  };
  for (const Case& c : cases) {
    c.apply(s);
    const SpriteGeometry* g = Sprite_Geometry(0);
    EXPECT_EQ(g, held) << c.change;
    EXPECT_EQ(g->maskCount, c.masks) << c.change;
    const int32_t box[] = {held->bboxLeft, held->bboxTop, held->bboxRight, held->bboxBottom};
    const int32_t sprite[] = {s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom};
    EXPECT_TRUE(std::equal(box, box + 4, sprite)) << c.change;
    EXPECT_EQ(held->xOrigin, s->xOrigin) << c.change;
    EXPECT_EQ(held->yOrigin, s->yOrigin) << c.change;
    EXPECT_EQ(held->frameCount, s->frameCount) << c.change;
    EXPECT_EQ(held->precise, s->precise) << c.change;
    EXPECT_EQ(held->rotatedRect, s->rotatedRect) << c.change;
  }
  // The other sprite's: its origin and box, its one frame, and not precise (a rotated rectangle).
  EXPECT_EQ(held->xOrigin, 16);
  EXPECT_EQ(held->bboxRight, 30);
  EXPECT_EQ(held->frameCount, 1);
  EXPECT_FALSE(held->precise);
}

}  // namespace

namespace {

TEST(PathTableTest, TransformsAndTableOperations) {
  Path_FreeTable();
  int32_t a = Path_New();
  EXPECT_EQ(a, 0);
  EXPECT_STREQ(Path_Name(a), "__newpath0");
  CPath* p = Path_Data(a);
  p->SetClosed(false);
  p->AddPoint(0, 0, 100);
  p->AddPoint(10, 0, 100);
  float cx, cy;
  p->Center(&cx, &cy);
  EXPECT_FLOAT_EQ(cx, 5);
  p->Rotate(90);  // counter-clockwise on screen: (0,0)-(10,0) becomes (5,5)-(5,-5)
  EXPECT_NEAR(p->GetPoint(0).x, 5, 1e-5);
  EXPECT_NEAR(p->GetPoint(0).y, 5, 1e-5);
  p->Reverse();
  EXPECT_NEAR(p->GetPoint(0).y, -5, 1e-5);
  p->Rescale(2, 2);
  EXPECT_NEAR(p->GetLength(), 20, 1e-4);
  int32_t b = Path_Duplicate(a);
  EXPECT_EQ(Path_Data(b)->GetNumber(), 2);
  p->Append(p);
  EXPECT_EQ(p->GetNumber(), 4);
  std::vector<std::string> errors;
  static std::vector<std::string>* sink = &errors;
  // Reported as a script error the game goes on after, never through the fatal reporter.
  ShowErrorTraceFn savedTrace = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int kind) { sink->push_back(std::string(t) + (kind ? " (fatal)" : "")); };
  g_CoreServices.runtimeErrorHook = [](const char* t) { sink->push_back(std::string("runtime: ") + t); };
  EXPECT_FALSE(Path_Assign(a, a));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "ERROR: Can not assign a path to itself!");
  g_CoreServices.showErrorTrace = savedTrace;
  g_CoreServices.runtimeErrorHook = nullptr;
  g_ErrorFlag = false;
  EXPECT_TRUE(Path_Assign(b, a));
  EXPECT_EQ(Path_Data(b)->GetNumber(), 4);
  EXPECT_TRUE(Path_Delete(a));
  EXPECT_FALSE(Path_Exists(a));
  EXPECT_FALSE(Path_Assign(b, a));
  EXPECT_EQ(Path_New(), 2);  // indices are not reused
  Path_FreeTable();
}

}  // namespace

namespace {

// A minimal file: a header of the given bytecode version with a room order, the rooms the order names, then extra chunks.
std::vector<uint8_t> MinimalFile(uint8_t version, int orderWord, const std::vector<int32_t>& order,
                                 const std::vector<std::pair<std::string, std::vector<uint32_t>>>& more = {}) {
  std::vector<uint8_t> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  auto word = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto chunk = [&](const std::string& tag, const std::vector<uint32_t>& words) {
    b.insert(b.end(), tag.begin(), tag.end());
    word(uint32_t(words.size() * 4));
    for (uint32_t w : words) word(w);
  };
  // At least the 32 header words every version's reader keeps.
  std::vector<uint32_t> gen(std::max<size_t>(size_t(orderWord) + 1 + order.size(), 32), 0);
  gen[0] = uint32_t(version) << 8;
  gen[size_t(orderWord)] = uint32_t(order.size());
  for (size_t i = 0; i < order.size(); ++i) gen[size_t(orderWord) + 1 + i] = uint32_t(order[i]);
  chunk("GEN8", gen);
  // Blank rooms for every index the order names (no name, no code, no lists).
  uint32_t rooms = 0;
  for (int32_t r : order) rooms = std::max(rooms, uint32_t(r) + 1);
  const uint32_t recordWords = 23;
  std::vector<uint32_t> room = {rooms};
  uint32_t first = uint32_t(b.size()) + 8 + 4 + 4 * rooms;
  for (uint32_t i = 0; i < rooms; ++i) room.push_back(first + 4 * recordWords * i);
  for (uint32_t i = 0; i < rooms; ++i) {
    std::vector<uint32_t> record(recordWords, 0);
    record[8] = 0xFFFFFFFFu;  // no creation code
    room.insert(room.end(), record.begin(), record.end());
  }
  chunk("ROOM", room);
  for (const auto& m : more) chunk(m.first, m.second);
  uint32_t len = uint32_t(b.size() - 8);
  std::memcpy(&b[4], &len, 4);
  return b;
}

struct VersionCase {
  uint8_t version;
  int orderWord;
};
class HeaderVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HeaderVersionTest, RoomOrderWordAndFeatureFlags) {
  // Below version 8 the order overlaps the name words: entries of 0 leave them empty.
  bool old = GetParam().version < 8;
  std::vector<int32_t> order = old ? std::vector<int32_t>{0, 0, 0} : std::vector<int32_t>{2, 0, 1};
  auto b = MinimalFile(GetParam().version, GetParam().orderWord, order, {{"ZZZZ", {}}});
  ASSERT_TRUE(GetHeaderInformation(b.data(), b.size()));
  if (GetParam().version < 12) EXPECT_EQ(g_Header.featureFlags, ~0ull);
  else EXPECT_EQ(g_Header.featureFlags, 0ull);
  // The empty unknown chunk is skipped like any chunk of length 0.
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  EXPECT_EQ(g_Header.bytecodeVersion, GetParam().version);
  ASSERT_EQ(Room_OrderCount(), 3);
  EXPECT_EQ(Room_First(), order.front());
  EXPECT_EQ(Room_Last(), order.back());
  UnloadGameData();
}

INSTANTIATE_TEST_SUITE_P(Versions, HeaderVersionTest,
                         ::testing::Values(VersionCase{7, 9}, VersionCase{9, 25}, VersionCase{10, 26},
                                           VersionCase{11, 28}, VersionCase{12, 30}, VersionCase{13, 31},
                                           VersionCase{16, 32}));

TEST(LanguageTest, TablesOfTexts) {
  // LANG: format word, 2 languages, 3 entries; the text references point at strings placed after.
  std::vector<uint32_t> lang = {1, 2, 3};
  auto b0 = MinimalFile(16, 32, {0});
  uint32_t base = uint32_t(b0.size()) + 8;  // where the LANG data will start
  uint32_t words = 3 + 3 + 2 * (3 + 2);
  uint32_t strAt = base + words * 4 + 4;  // first string's characters ("x" strings: 4 + 4 bytes each)
  for (uint32_t i = 0; i < 3 + 2 * 5; ++i) lang.push_back(strAt + 8 * i);
  for (uint32_t i = 0; i < 3 + 2 * 5; ++i) {
    lang.push_back(1);
    lang.push_back('a' + i);
  }
  auto b = MinimalFile(16, 32, {0}, {{"LANG", lang}});
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  EXPECT_EQ(Language_Count(), 2);
  EXPECT_EQ(Language_EntryCount(), 3);
  EXPECT_EQ(Language_Current(), 0);
  EXPECT_STREQ(Language_EntryName(2), "c");
  ASSERT_NE(Language_Get(1), nullptr);
  EXPECT_STREQ(Language_Get(1)->name, "i");
  EXPECT_STREQ(Language_Get(1)->texts[2], "m");
  UnloadGameData();
  auto empty = MinimalFile(16, 32, {0}, {{"LANG", {1, 1, 0}}});
  ASSERT_TRUE(fixture::Load(empty));
  EXPECT_EQ(Language_Count(), 0);
  EXPECT_EQ(Language_Current(), -1);
  UnloadGameData();
}

}  // namespace

namespace {

TEST(OptionLayouts, OlderLayoutAndRefusedVersion) {
  std::vector<uint32_t> old(36, 0);
  old[2] = 1;   // new audio
  old[4] = 0;   // cursor hidden
  old[8] = 0x123456;
  old[22] = 1;  // freeze when inactive
  old[32] = 1;  // errors always abort
  auto b = MinimalFile(16, 32, {0}, {{"OPTN", old}});
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  EXPECT_TRUE(g_Options.newAudio);
  EXPECT_FALSE(g_Options.showCursor);
  EXPECT_EQ(g_Options.windowColour, 0x123456u);
  EXPECT_TRUE(g_Options.freezeWhenInactive);
  EXPECT_TRUE(g_Options.errorsAlwaysAbort);
  UnloadGameData();
  // The newer layout with a version other than 2 sets nothing.
  std::vector<uint32_t> v3(16, 0);
  v3[0] = 0x80000000u;
  v3[1] = 3;
  v3[2] = 4;  // new audio bit
  auto c = MinimalFile(16, 32, {0}, {{"OPTN", v3}});
  ASSERT_TRUE(fixture::Load(c)) << GameData_LastError();
  EXPECT_FALSE(g_Options.newAudio);
  EXPECT_TRUE(g_Options.showCursor);
  UnloadGameData();
}

}  // namespace
