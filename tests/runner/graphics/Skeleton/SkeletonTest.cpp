// Skeleton sprites on the software device: loading, frames and tracks, posing, flips, bounds, collision and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/graphics/Graphics_AssetServices.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/graphics/DrawFixture.h"
#include "tests/runner/graphics/Skeleton/SkeletonFixture.h"
#include "tools/builder/SpriteKinds.h"

using namespace skeltest;

namespace {

// The room that the g_GR_CurrentRoom hook hands out. Null stands for no room, in which case the
// tests expect frames to be counted at 30 a second.
CRoom* s_Room = nullptr;

// Loads the hero skeleton into sprite and poses it through inst, which shares the sprite's
// spSkeletonData. The sprite must therefore be valid before inst.Init runs. The tests then work on
// inst directly or make further instances from sprite.data.
struct SkeletonTest : DrawTest {
  void SetUp() override {
    DrawTest::SetUp();
    // The lambda captures nothing, so it reads s_Room at call time. A test can change rooms by
    // assigning s_Room, without installing the hook again.
    g_GR_CurrentRoom = [] { return s_Room; };
    // A test may leave this pointing at a room on its own stack, so it is cleared before the next
    // one starts.
    s_Room = nullptr;
    png = HeroPng();
    std::vector<uint8_t> block = zbb::SkeletonSpriteData(kHeroJson, kHeroAtlas, png, 16, 16);
    // The five words after the unread one, then the data.
    const int32_t* w = reinterpret_cast<const int32_t*>(block.data() + 4);
    // The data starts at byte 24: 4 for the unread word and 20 for the five words passed here.
    sprite.LoadFromData(block.data() + 24, w[0], w[1], w[2], w[3], w[4]);
    ASSERT_TRUE(sprite.IsValid());
    inst.Init(sprite.data);
  }
  void TearDown() override {
    g_GR_CurrentRoom = nullptr;
    sprite.Free();  // its page texture goes while the device is up
    DrawTest::TearDown();
  }
  // The entry is looked up on each call because changing the animation replaces it. A pointer kept
  // from before the change would be stale.
  spTrackEntry* Track0() { return spAnimationState_getCurrent(inst.state, 0); }
  spBone* Bone(const char* name) { return spSkeleton_findBone(inst.skeleton, name); }

  std::vector<uint8_t> png;
  CSkeletonSprite sprite;
  CSkeletonInstance inst;
};

// Frame counts are duration times speed: walk lasts 1.5 s, giving 45 frames at the default 30 and
// 90 in a room with speed 60. A track with nothing on it and an unknown animation name both count
// 0 frames, while the duration in seconds does not depend on the room.
TEST_F(SkeletonTest, FrameCountsFollowTheRoomSpeed) {
  CRoom fast;
  fast.speed = 60;
  struct Case {
    CRoom* room;
    int32_t frames;
  } cases[] = {{nullptr, 45}, {&fast, 90}};
  for (const Case& c : cases) {
    s_Room = c.room;
    EXPECT_EQ(inst.GetFrameCount(0), c.frames);
    EXPECT_EQ(inst.GetAnimationFrames("walk"), c.frames);
  }
  EXPECT_EQ(inst.GetFrameCount(1), 0);
  EXPECT_EQ(inst.GetAnimationFrames("run"), 0);
  EXPECT_DOUBLE_EQ(inst.GetAnimationDuration("walk"), 1.5);
}

// Apply turns the change of frame into a time step, so the track time keeps growing past the end
// of the animation instead of jumping back to 0. With 45 frames, 44 to 45 is one step of 1/30 s.
// Frame 47 then counts as 2 and adds two steps, and 46 counts as 1 and takes one away, which
// leaves the time 2/30 s after frame 44.
TEST_F(SkeletonTest, FramesDriveTheTrackTimeAndTheLastFrameStepsForward) {
  inst.Apply(44, 0, 0, 1, 1, 0, nullptr);
  float at44 = Track0()->time;
  EXPECT_NEAR(at44, 44.0f / 30.0f, 1e-5);
  inst.Apply(45, 0, 0, 1, 1, 0, nullptr);  // 45 wraps to 0: one frame on, not 44 back
  EXPECT_NEAR(Track0()->time - at44, 1.0f / 30.0f, 1e-5);
  EXPECT_NEAR(inst.GetFrame(0), 0.0, 1e-3);
  inst.Apply(47, 0, 0, 1, 1, 0, nullptr);
  inst.Apply(46, 0, 0, 1, 1, 0, nullptr);  // a frame back moves the state back
  EXPECT_NEAR(Track0()->time - at44, 2.0f / 30.0f, 1e-5);
  EXPECT_NEAR(inst.GetFrame(0), 1.0, 1e-3);
}

// Apply skips the work when its arguments match the previous call, so bone values written by hand
// survive a repeated draw. SetFrame raises force, which makes the next Apply pose the skeleton
// again even for the same frame, and that Apply clears the flag.
TEST_F(SkeletonTest, TheSamePoseIsNotAppliedAgainUntilAFrameIsSet) {
  inst.Apply(15, 5, 6, 1, 1, 0, nullptr);
  EXPECT_NEAR(Bone("body")->rotation, 30.0f, 1e-3);  // a third of the way to 90
  // A value no pose of walk would give, so it shows whether the next Apply wrote to the bone.
  Bone("body")->rotation = 123;
  inst.Apply(15, 5, 6, 1, 1, 0, nullptr);
  EXPECT_EQ(Bone("body")->rotation, 123.0f);
  inst.SetFrame(0, 15);
  inst.Apply(15, 5, 6, 1, 1, 0, nullptr);
  EXPECT_NEAR(Bone("body")->rotation, 30.0f, 1e-3);
  EXPECT_FALSE(inst.force);
}

// The sign of a scale goes to the skeleton's flip flag and its size to the root bone. The arm
// rests 10 right of the body and the body 10 above the root, so at (100, 50) with scale 1 it lands
// on (110, 40). A scale of -2 gives 100 - 20 = 80 across, and a vertical scale of -1 gives 50 + 10
// = 60 down.
TEST_F(SkeletonTest, NegativeScalesFlipWithThePositiveScaleOnTheRoot) {
  struct Case {
    float xs, ys, armX, armY;
    int flipX, flipY;
  } cases[] = {
      {1, 1, 110, 40, 0, 0},
      {-2, 1, 80, 40, 1, 0},  // the arm is 10 to the right of the body, 20 with the scale, mirrored
      {1, -1, 110, 60, 0, 1},
  };
  for (const Case& c : cases) {
    // A new instance for each case, so no flip or cached pose carries over from the one before.
    CSkeletonInstance si;
    si.Init(sprite.data);
    si.Apply(0, 100, 50, c.xs, c.ys, 0, nullptr);
    EXPECT_EQ(si.skeleton->flipX, c.flipX) << c.xs;
    EXPECT_EQ(si.skeleton->flipY, c.flipY) << c.ys;
    EXPECT_EQ(si.skeleton->root->scaleX, std::fabs(c.xs));
    spBone* arm = spSkeleton_findBone(si.skeleton, "arm");
    EXPECT_NEAR(arm->worldX, c.armX, 1e-4) << c.xs;
    EXPECT_NEAR(arm->worldY, c.armY, 1e-4) << c.ys;
  }
}

// Unknown names leave the current animation or attachment as it was, whereas a null attachment
// name empties the slot. The getters differ for nothing found: an empty track gives a null
// animation name, but an empty or unknown slot gives an empty string.
TEST_F(SkeletonTest, TracksSkinsAndAttachmentsByName) {
  EXPECT_STREQ(inst.GetAnimationName(0), "walk");
  inst.SetAnimation("idle", 1);
  EXPECT_STREQ(inst.GetAnimationName(1), "idle");
  inst.SetAnimation(nullptr, 1);  // a null name off track 0 does nothing
  EXPECT_STREQ(inst.GetAnimationName(1), "idle");
  inst.SetAnimation("nope", 0);
  EXPECT_STREQ(inst.GetAnimationName(0), "walk");
  inst.ClearTrack(1);
  EXPECT_EQ(inst.GetAnimationName(1), nullptr);

  EXPECT_STREQ(inst.GetSkinName(), "default");
  EXPECT_STREQ(inst.GetAttachmentName("body"), "torso");
  inst.SetAttachment("body", "torso2", false);  // found in another skin
  EXPECT_STREQ(inst.GetAttachmentName("body"), "torso2");
  inst.SetAttachment("body", "nothing", false);  // unknown: kept
  EXPECT_STREQ(inst.GetAttachmentName("body"), "torso2");
  inst.SetAttachment("body", nullptr, false);
  EXPECT_STREQ(inst.GetAttachmentName("body"), "");
  // Changing the skin also puts the slots back to their set-up attachments. The alt skin has no
  // torso of its own, so the name is found in the default skin.
  inst.SetSkin("alt");
  EXPECT_STREQ(inst.GetSkinName(), "alt");
  EXPECT_STREQ(inst.GetAttachmentName("body"), "torso");  // set-up pose again
  EXPECT_STREQ(inst.FindAttachment("body", "torso2"), "torso2");
  // Attachments are looked up per slot: torso2 belongs to the body slot, so asking for it on the
  // arm finds nothing.
  EXPECT_EQ(inst.FindAttachment("arm", "torso2"), nullptr);
  EXPECT_STREQ(inst.GetAttachmentName("no-slot"), "");
}

TEST_F(SkeletonTest, BoneDataOfTheRootHasNoParent) {
  SkeletonBoneValues root, body;
  ASSERT_TRUE(inst.GetBoneData("root", &root));
  ASSERT_TRUE(inst.GetBoneData("body", &body));
  EXPECT_FALSE(root.hasParent);
  EXPECT_TRUE(body.hasParent);
  EXPECT_EQ(body.parent, "root");
  EXPECT_EQ(body.length, 20);
  EXPECT_EQ(body.y, 10);
  EXPECT_FALSE(inst.GetBoneData("tail", &root));
  SkeletonBoneUpdate u;
  // Index 1 is the bone's x. Only the entries marked in has are meant to be written, so a caller
  // can change one value and leave the others.
  u.has[1] = true;
  u.value[1] = 7;
  ASSERT_TRUE(inst.SetBoneState("arm", u));
  EXPECT_EQ(Bone("arm")->x, 7);
  EXPECT_EQ(Bone("arm")->data->x, 10);  // set-up data untouched
}

// GetBoundingBox poses the skeleton at the position it is given, and GetBounds then reads the
// polygon from that pose, which is why no Apply comes first. Only the box attachment counts: the
// hand region reaches x = 112, yet the right side stays at 110.
TEST_F(SkeletonTest, BoundsGiveTheBoxPolygonInTheRoom) {
  BBox box{};
  ASSERT_TRUE(inst.GetBoundingBox(&box, 0, 100, 50, 1, 1, 0));
  // The box points (-10, 0), (10, 0), (0, 20) with y turned down.
  EXPECT_EQ(box.left, 90);
  EXPECT_EQ(box.right, 110);
  EXPECT_EQ(box.top, 30);
  EXPECT_EQ(box.bottom, 50);
  EXPECT_EQ(inst.GetNumBounds(), 1);
  std::string name;
  int32_t count = 0;
  std::vector<float> points;
  ASSERT_TRUE(inst.GetBounds(0, &name, &count, &points));
  EXPECT_EQ(name, "box");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(points, (std::vector<float>{90, 50, 110, 50, 100, 30}));
  EXPECT_FALSE(inst.GetBounds(1, &name, &count, &points));
}

// The rectangle test looks for its edges or a diagonal meeting the polygon. The first two
// rectangles both enclose the whole triangle, so their edges miss it, and only the second has a
// diagonal that passes through: at x = 95 it is at y = 45, where the triangle spans 40 to 50. The
// third has its left edge at x = 104, inside the triangle from y = 38 to 50.
TEST_F(SkeletonTest, CollisionAsksTheBoxPolygon) {
  inst.Apply(0, 100, 50, 1, 1, 0, nullptr);  // triangle (90,50) (110,50) (100,30)
  struct Case {
    const char* what;
    float x1, y1, x2, y2;
    bool rect, line;
  } cases[] = {
      {"wholly inside, the diagonal clear of it", 80, 20, 200, 60, false, false},
      {"the diagonal crosses it", 60, 20, 130, 70, true, true},
      {"an edge crosses it", 104, 32, 130, 60, true, false},
      {"far away", 0, 0, 10, 10, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inst.CollideRectangle(c.x1, c.y1, c.x2, c.y2), c.rect) << c.what;
    EXPECT_EQ(inst.CollideLine(c.x1, c.y1, c.x2, c.y2), c.line) << c.what;
  }
  EXPECT_TRUE(inst.CollidePoint(100, 45));
  // This point is within the bounding box but outside the polygon: at y = 35 the triangle only
  // spans x from 97.5 to 102.5. It would pass if only the box were checked.
  EXPECT_FALSE(inst.CollidePoint(92, 35));
  EXPECT_TRUE(inst.CollideEllipse(95, 40, 105, 48));
  EXPECT_FALSE(inst.CollideEllipse(0, 0, 20, 20));
}

TEST_F(SkeletonTest, SlotsDrawTheirRegionsOnThePage) {
  // The torso covers 12 to 19 across and 6 to 13 down, so (13, 7) is near its corner and (16, 16)
  // is below it. The hand covers 24 to 27 across, which leaves (30, 10) black.
  sprite.DrawWithAnimation(nullptr, nullptr, 0, 16, 20, 1, 1, 0, 0xFFFFFF, 1, nullptr);
  // Body bone at (16, 10): torso 8 x 8 around it; arm at (26, 10): hand 4 x 4.
  EXPECT_EQ(Px(16, 10), 0xFFFF0000u);
  EXPECT_EQ(Px(13, 7), 0xFFFF0000u);
  EXPECT_EQ(Px(26, 10), 0xFF00FF00u);
  EXPECT_EQ(Px(16, 16), kBlack);
  EXPECT_EQ(Px(30, 10), kBlack);
}

// At 30 frames a second the keys at 0.5, 1.0 and 1.25 s fall on frames 15, 30 and 37.5. Frame 14
// fires nothing, 16 passes the first key, and the jump to 44 passes the other two in order. After
// the wrap at 45, frame 16 passes the first key a second time.
TEST_F(SkeletonTest, EventsKeyedInTheAnimationReachTheListener) {
  // Static so that the listener, a plain function pointer that cannot carry captures, can reach
  // it. Static data outlives the test, hence the clear before use.
  static std::vector<std::string> seen;
  seen.clear();
  inst.state->listener = [](spAnimationState*, int track, spEventType type, spEvent* e, int) {
    seen.push_back(std::to_string(track) + ":" + std::to_string(type) + ":" + e->data->name);
  };
  inst.Apply(14, 0, 0, 1, 1, 0, nullptr);
  EXPECT_TRUE(seen.empty());
  inst.Apply(16, 0, 0, 1, 1, 0, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"0:3:step"}));
  inst.Apply(44, 0, 0, 1, 1, 0, nullptr);
  inst.Apply(45, 0, 0, 1, 1, 0, nullptr);
  inst.Apply(16, 0, 0, 1, 1, 0, nullptr);  // the loop begins again
  EXPECT_EQ(seen, (std::vector<std::string>{"0:3:step", "0:3:blank", "0:3:step", "0:3:step"}));
}

// Replacing walk with idle keeps walk as the entry's previous animation, and the mix set for that
// pair gives the blend its length of 1 s. SetMix must come before the change for the entry to pick
// it up, and it fails if either name is unknown. Copy carries over both the current animation and
// the mix table.
TEST_F(SkeletonTest, MixesBlendTheOutgoingPose) {
  ASSERT_TRUE(inst.SetMix("walk", "idle", 1.0f));
  EXPECT_FALSE(inst.SetMix("walk", "sprint", 1.0f));
  inst.Apply(30, 0, 0, 1, 1, 0, nullptr);  // walk at 1 s: body at 60 degrees
  inst.SetAnimationTrack0("idle");
  spTrackEntry* e = Track0();
  ASSERT_NE(e->previous, nullptr);
  EXPECT_FLOAT_EQ(e->mixDuration, 1.0f);
  CSkeletonInstance copy;
  copy.Copy(inst);
  EXPECT_STREQ(copy.GetAnimationName(0), "idle");
  EXPECT_FLOAT_EQ(spAnimationStateData_getMix(copy.stateData, spSkeletonData_findAnimation(sprite.data, "walk"),
                                              spSkeletonData_findAnimation(sprite.data, "idle")),
                  1.0f);
}

// The game data's skeleton block: lengths are checked against the file before anything is read.
TEST_F(SkeletonTest, RecordBlocksAreCheckedAgainstTheFile) {
  zbb::Game g = fixture::MiniGame();
  zbb::Sprite hero;
  hero.name = "spr_hero";
  hero.kind = 2;
  hero.kindData = zbb::SkeletonSpriteData(kHeroJson, kHeroAtlas, png, 16, 16);
  g.sprites.push_back(hero);
  // The intact file is built once. Each case damages its own copy, so one broken length cannot
  // affect the next case.
  const std::vector<uint8_t> intact = fixture::Build(g);
  ASSERT_FALSE(intact.empty());
  // The five words follow the unread one at the start of the kind's data.
  auto words = std::search(intact.begin(), intact.end(), hero.kindData.begin() + 4, hero.kindData.begin() + 24);
  // Finding the words by their content avoids fixing an offset that would move whenever the file
  // layout changes.
  ASSERT_NE(words, intact.end());
  size_t at = size_t(words - intact.begin());
  struct Case {
    const char* what;
    int word;
    uint32_t value;
    const char* error;  // null: loads
  } cases[] = {
      {"intact", -1, 0, nullptr},
      {"JSON past the end", 0, 0x7FFFFF00u, "a skeleton sprite block"},
      {"negative atlas length", 1, uint32_t(-5), "skeleton sprite block with a negative length"},
      {"image past the end", 2, uint32_t(intact.size()), "a skeleton sprite block"},
  };
  Asset_UseGraphicsServices();
  for (const Case& c : cases) {
    std::vector<uint8_t> b = intact;
    // Words 0, 1 and 2 are the JSON, atlas and image lengths, and -1 leaves the file as built. The
    // JSON value is still positive as a signed number, so it has to be caught by the check against
    // the file's end and not by the one for negative lengths.
    if (c.word >= 0) fixture::PutWord(b, at + 4 * size_t(c.word), c.value);
    GameData_SetSource(b.data(), b.size(), "skel.win");
    bool ok = LoadGameData();
    EXPECT_EQ(ok, c.error == nullptr) << c.what;
    if (c.error) {
      EXPECT_NE(GameData_LastError().find(c.error), std::string::npos) << c.what << ": " << GameData_LastError();
    } else {
      CSprite* s = Sprite_Data(Sprite_Find("spr_hero"));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->kind, 2);
      // The largest int32 takes the place of a real count, which would depend on the animation and
      // the room speed.
      EXPECT_EQ(s->frameCount, 0x7FFFFFFF);
      ASSERT_NE(s->skeleton, nullptr);
      EXPECT_TRUE(static_cast<CSkeletonSprite*>(s->skeleton)->IsValid());
    }
    UnloadGameData();
  }
  // The services table is global, so it is emptied again for tests that expect none installed.
  g_AssetServices = AssetServices{};
}

// Each JSON text has a single thing wrong, and the reader must refuse the whole skeleton with a
// message naming it, not drop the part it does not know. The same reader serves every case, so an
// error must replace the one before it.
TEST(SkeletonKit, TextsOutsideTheSubsetAreRefused) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"bones": [{"name": "root"}], "ik": []})", "the skeleton has the unknown key \"ik\""},
      {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "parent bone not found: c"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "color": "red"}]})",
       "colour \"red\" is not rrggbbaa"},
      {R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate":
        [{"time": 0, "angle": 0, "curve": "stepped"}]}}}}})", "rotate timeline of root uses a curve; only linear keys are read"},
      {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], "skins": {"default": {"s":
        {"p": {"type": "path"}}}}})", "attachment p has the unsupported type \"path\""},
      {R"({"bones": [)", "Invalid skeleton JSON"},
  };
  spSkeletonJson* json = spSkeletonJson_create(nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(spSkeletonJson_readSkeletonData(json, c.json), nullptr) << c.json;
    EXPECT_EQ(json->error, c.error);
  }
  spSkeletonJson_dispose(json);
  // The first atlas has an unknown key in a region; the second has a page without a size.
  for (const char* atlas : {"page.png\nsize: 4,4\nregion\n  bogus: 1\n", "page.png\nformat: RGBA8888\n"})
    EXPECT_EQ(spAtlas_create(atlas, int(std::strlen(atlas)), "", nullptr), nullptr) << atlas;
}

// Files in the game's folder: the skeleton files, an image named like a skeleton and a broken skeleton.
struct SkeletonFiles : SkeletonTest {
  void SetUp() override {
    SkeletonTest::SetUp();
    // The process id keeps test runs that go on side by side out of each other's folders.
    root = ::testing::TempDir() + "skeltest_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(root + "spine");
    LoadSave_Reset();
    LoadSave_SetGamePath(root + "data.win");
    LoadSave_SetWorkingDirectory(root);
    LoadSave_SetGameName("SkeletonTests");
    Put("spine/hero.atlas", kHeroAtlas);
    Put("spine/hero.json", kHeroJson);
    Put("spine/hero.png", std::string(png.begin(), png.end()));
    // PNG bytes under a skeleton's extension, with an atlas beside them, so the skeleton loader
    // gets as far as it can before it fails.
    Put("spine/Picture.JSON", std::string(png.begin(), png.end()));
    Put("spine/Picture.atlas", kHeroAtlas);
    Asset_UseGraphicsServices();
  }
  void TearDown() override {
    g_AssetServices = AssetServices{};
    LoadSave_Reset();
    std::filesystem::remove_all(root);
    SkeletonTest::TearDown();
  }
  // Binary mode and an explicit length keep the PNG's zero bytes and line-end bytes unchanged. A
  // failed assertion here returns only from Put, so the calling test carries on and fails later on
  // the missing file.
  void Put(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((root + name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string root;
};

// LoadFromFile replaces or adds the extension itself, so the three paths lead to the same pair of
// files. It returns the sprite even when loading fails, which is why success is read from IsValid.
TEST_F(SkeletonFiles, AnyExtensionReadsTheAtlasAndTheJsonBesideIt) {
  for (const char* path : {"spine/hero.json", "spine/hero.png", "spine/hero"}) {
    CSkeletonSprite k;
    EXPECT_TRUE(k.LoadFromFile(path)->IsValid()) << path;
  }
  CSkeletonSprite none;
  EXPECT_FALSE(none.LoadFromFile("hero.json")->IsValid());  // no folder: nothing is read
  EXPECT_FALSE(none.LoadFromFile("spine/villain.json")->IsValid());
}

TEST_F(SkeletonFiles, SpriteFilesEndingInJsonTryTheSkeletonFirst) {
  Put("spine/Hero.JSON", kHeroJson);
  Put("spine/Hero.atlas", kHeroAtlas);
  // Both spellings are needed where file names are case-sensitive, because the loader looks for a
  // lower-case extension beside the atlas.
  Put("spine/Hero.json", kHeroJson);
  struct Case {
    const char* path;
    int32_t kind, frames;
  } cases[] = {
      {"spine/Hero.JSON", 2, 0x7FFFFFFF},
      {"spine/Picture.JSON", 0, 1},  // not a skeleton: read as the PNG it is
  };
  for (const Case& c : cases) {
    CSprite s;
    ASSERT_TRUE(s.LoadFromFile(c.path, 1, false, false, false, false, 0, 0, true)) << c.path;
    EXPECT_EQ(s.kind, c.kind) << c.path;
    EXPECT_EQ(s.frameCount, c.frames) << c.path;
    EXPECT_EQ(s.skeleton != nullptr, c.kind == 2) << c.path;
  }
}

}  // namespace
