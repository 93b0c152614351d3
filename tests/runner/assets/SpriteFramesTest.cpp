// Sprites with frame images made at run time: masks, the collision-mask generator, copies, strips and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "tools/builder/FormWriter.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics_api/TBitmap.h"

namespace {

// A sprite of n frames of w x h pixels, all clear, with its own (texture-less) entries.
std::unique_ptr<CSprite> Blank(int w, int h, int n) {
  // One pixel buffer serves every frame and dies with this call, so each bitmap needs its own
  // copy. The frames must exist before textures and entries are made from them.
  auto s = std::make_unique<CSprite>();
  s->width = w;
  s->height = h;
  s->frameCount = n;
  std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
  for (int i = 0; i < n; ++i) s->frames.emplace_back(CBitmap32::FromARGB(px.data(), w, h));
  s->CreateTexturesFromImages();
  s->MakeOwnTextureEntries();
  return s;
}

void Put(CSprite& s, int frame, int x, int y, uint32_t argb) {
  // This changes the image alone. Masks, boxes and entries keep their old state, so tests put
  // their pixels first and then call the method that rebuilds them. The coordinates are not
  // checked.
  s.frames[size_t(frame)]->GetData(nullptr)[size_t(y) * size_t(s.width) + size_t(x)] = argb;
}

bool MaskAt(const CSprite& s, int frame, int x, int y) { return s.masks[size_t(frame)][size_t(y) * s.width + x] != 0; }

// A sprite of one frame whose mask is set pixel by pixel at the given density (percent).
std::unique_ptr<CSprite> RandomMask(std::mt19937& rng, int w, int h, int xo, int yo, int density) {
  // There are no frame images here: the mask is filled in directly and masksReady set by hand, so
  // the collision test has nothing but these bytes to go by.
  auto s = std::make_unique<CSprite>();
  s->width = w, s->height = h, s->frameCount = 1, s->xOrigin = xo, s->yOrigin = yo;
  std::uniform_int_distribution<int> percent(0, 99);
  s->masks.assign(1, std::vector<uint8_t>(size_t(w) * size_t(h)));
  for (uint8_t& m : s->masks[0]) m = percent(rng) < density ? 1 : 0;
  s->masksReady = true;
  return s;
}

// A box whose corner lies up to `outside` pixels right/below of (x, y) or up to 9 left/above it, at least
// `least` + 1 pixels wide and high: it may cut a frame or reach past it.
SpriteBox RandomBoxAround(std::mt19937& rng, int32_t x, int32_t y, int outside, int least) {
  // A positive reach moves the corner left or up. With x = 4, reach 9, size 1 and least 2, the box
  // runs from -5 to -2; both edges count, so it is four pixels wide.
  std::uniform_int_distribution<int> reach(-outside, 9), size(1, 12);
  int32_t l = x - reach(rng), t = y - reach(rng);
  return SpriteBox{l, t, l + size(rng) + least, t + size(rng) + least};
}

// Pose of an unturned sprite: the box is in room pixels with all four edges inclusive, and both
// scales must be 1 or -1, because FrameAt looks only at their sign.
struct UnitPose {
  SpriteBox box;
  int32_t x, y;
  float xs, ys;
};

// Frame coordinate of room coordinate i for a sprite at scale 1 or -1 (mirrored sprites sit one pixel back).
int32_t FrameAt(int32_t origin, int32_t at, float scale, int32_t i) {
  // With origin 2 and the sprite at 10, room pixel 11 shows column 3. Mirrored, pixel 9 shows
  // column 2, pixel 8 column 3 and pixel 10 column 1.
  return scale > 0 ? origin + (i - at) : origin - (i - (at - 1));
}

// Pixel by pixel over the shared box: a solid pixel of both masks.
bool SharedSolidPixel(const CSprite& a, const UnitPose& p, const CSprite& b, const UnitPose& q) {
  // The loops run over the overlap of the two inclusive boxes. Boxes that do not overlap give an
  // empty range, and the answer is false.
  for (int32_t i = std::max(p.box.left, q.box.left); i <= std::min(p.box.right, q.box.right); ++i)
    for (int32_t j = std::max(p.box.top, q.box.top); j <= std::min(p.box.bottom, q.box.bottom); ++j) {
      int32_t ua = FrameAt(a.xOrigin, p.x, p.xs, i), va = FrameAt(a.yOrigin, p.y, p.ys, j);
      int32_t ub = FrameAt(b.xOrigin, q.x, q.xs, i), vb = FrameAt(b.yOrigin, q.y, q.ys, j);
      // A box may reach past its frame, so a pixel outside either frame is skipped before the
      // masks are indexed.
      if (ua < 0 || va < 0 || ua >= a.width || va >= a.height || ub < 0 || vb < 0 || ub >= b.width || vb >= b.height)
        continue;
      if (a.masks[0][size_t(va * a.width + ua)] && b.masks[0][size_t(vb * b.width + ub)]) return true;
    }
  return false;
}

TEST(SpriteMasks, MasksAtScaleOneOrMirroredMeetWhereASolidPixelIsShared) {
  // Random masks, origins, places, mirrorings and boxes (which may cut the frames or reach past them).
  std::mt19937 rng(2024);
  // Origins from -2 to 8 on frames of 1 to 12 pixels put some origins outside the frame, which
  // must work as well. The fixed seed keeps a failing round repeatable with the same build.
  std::uniform_int_distribution<int> size(1, 12), origin(-2, 8), place(0, 6), density(5, 60), coin(0, 1);
  auto scale = [&] { return coin(rng) ? 1.0f : -1.0f; };
  auto box = [&](int32_t x, int32_t y) { return RandomBoxAround(rng, x, y, 2, 2); };
  int met = 0, missed = 0;
  for (int round = 0; round < 3000; ++round) {
    auto a = RandomMask(rng, size(rng), size(rng), origin(rng), origin(rng), density(rng));
    auto b = RandomMask(rng, size(rng), size(rng), origin(rng), origin(rng), density(rng));
    // Every fourth round leaves both sprites unmirrored. By coin tosses alone that would happen in
    // only one round of sixteen, as four scales would all have to come out as 1.
    UnitPose p{{}, place(rng), place(rng), round % 4 ? scale() : 1.0f, round % 4 ? scale() : 1.0f};
    UnitPose q{{}, place(rng), place(rng), round % 4 ? scale() : 1.0f, round % 4 ? scale() : 1.0f};
    p.box = box(p.x, p.y);
    q.box = box(q.x, q.y);
    bool expect = SharedSolidPixel(*a, p, *b, q);
    ASSERT_EQ(a->PreciseCollisionSprite(0, p.box, p.x, p.y, p.xs, p.ys, 0, b.get(), 0, q.box, q.x, q.y, q.xs, q.ys, 0),
              expect)
        << "round " << round;
    (expect ? met : missed)++;
  }
  // Guards the test itself: if the random cases drifted towards a single answer, the comparison
  // above would pass while proving little.
  EXPECT_GT(met, 100);
  EXPECT_GT(missed, 300);
}

// A bar of four pixels turned a quarter (counter-clockwise on the y-down screen) stands on its first pixel,
// at (10, 7) to (10, 10); unturned it lies at (10, 10) to (13, 10). A standing bar of four meets it where
// the turned bar is, each sprite mapped by its own turn.
TEST(SpriteMasks, ATurnedMaskMeetsWhereItsTurnedPixelsLie) {
  auto bar = [](int w, int h) {
    auto s = std::make_unique<CSprite>();
    s->width = w, s->height = h, s->frameCount = 1;
    s->masks.assign(1, std::vector<uint8_t>(size_t(w * h), 1));
    s->masksReady = true;
    return s;
  };
  auto lying = bar(4, 1), standing = bar(1, 4);
  const SpriteBox around{4, 4, 16, 16};
  // Worked cases: the standing bar at (10, 6) covers rows 6 to 9, so it shares rows 7 to 9 with
  // the turned bar but ends just above the unturned one in row 10. At (12, 8) it crosses row 10 in
  // column 12, which only the unturned bar covers. At (10, 11) it starts one row below the turned
  // bar.
  struct Case {
    float turn;
    int32_t x, y;  // of the standing bar
    bool meet;
  } cases[] = {
      {90, 10, 6, true}, {90, 12, 8, false}, {0, 10, 6, false}, {0, 12, 8, true}, {90, 10, 11, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lying->PreciseCollisionSprite(0, around, 10, 10, 1, 1, c.turn, standing.get(), 0, around, c.x, c.y, 1,
                                            1, 0),
              c.meet)
        << c.turn << " " << c.x << "," << c.y;
    // The same pair with the roles swapped puts the turn on the partner, so an angle applied to
    // the wrong sprite shows up in one of the two calls.
    EXPECT_EQ(standing->PreciseCollisionSprite(0, around, c.x, c.y, 1, 1, 0, lying.get(), 0, around, 10, 10, 1, 1, c.turn),
              c.meet)
        << "the other way, " << c.turn << " " << c.x << "," << c.y;
  }
}

// Frame pixel of room pixel (i, j) by the turned mapping, for a sprite posed at (x, y).
bool TurnedFramePixel(const CSprite& s, int32_t x, int32_t y, float xs, float ys, float angle, int32_t i, int32_t j,
                      int32_t* u, int32_t* v) {
  // A mirrored sprite sits one pixel back, the same rule as in FrameAt, applied before the
  // distance to the position is taken.
  if (xs < 0) --x;
  if (ys < 0) --y;
  // The room pixel is turned back by the angle to find its frame pixel. For 90 degrees the sine is
  // -1 and the cosine about 0: a sprite at (10, 10) with origin 0 has room pixel (10, 7) at dy =
  // -3, which gives column 3 of row 0.
  float a = -angle * 3.1415927f / 180.0f, sn = std::sin(a), c = std::cos(a);
  float dx = float(i - x), dy = float(j - y);
  // The scale is divided out after turning back, since a sprite is scaled first and turned second.
  // At quarter turns the results land on or beside whole numbers, so even regrouping this float
  // expression can move a pixel to its neighbour and break the exact comparison.
  float fu = (sn * dy + c * dx) * (1.0f / xs) + float(s.xOrigin), fv = (c * dy - sn * dx) * (1.0f / ys) + float(s.yOrigin);
  // The range is tested on the floats because the casts cut towards zero: -0.5 would become column
  // 0 and count as inside.
  if (!(fu >= 0 && fu < float(s.width) && fv >= 0 && fv < float(s.height))) return false;
  *u = int32_t(fu);
  *v = int32_t(fv);
  return true;
}

// Like UnitPose but with scales other than 1 and -1 and an angle in degrees; a scale must not be
// 0, because the mapping divides by it.
struct TurnedPose {
  SpriteBox box;
  int32_t x, y;
  float xs, ys, angle;
};

bool SharedSolidPixelTurned(const CSprite& a, const TurnedPose& p, const CSprite& b, const TurnedPose& q) {
  for (int32_t i = std::max(p.box.left, q.box.left); i <= std::min(p.box.right, q.box.right); ++i)
    for (int32_t j = std::max(p.box.top, q.box.top); j <= std::min(p.box.bottom, q.box.bottom); ++j) {
      int32_t ua, va, ub, vb;
      // The mask lookups stand after both mappings in the condition, so they run only once all
      // four frame coordinates are set and in range.
      if (TurnedFramePixel(a, p.x, p.y, p.xs, p.ys, p.angle, i, j, &ua, &va) &&
          TurnedFramePixel(b, q.x, q.y, q.xs, q.ys, q.angle, i, j, &ub, &vb) && a.masks[0][size_t(va * a.width + ua)] &&
          b.masks[0][size_t(vb * b.width + ub)])
        return true;
    }
  return false;
}

// Turned, scaled and mirrored masks with holes, against the pixel-by-pixel answer. An instance meets many
// partners in a row and the angles repeat, change and come back between calls, as a collision stage asks.
TEST(SpriteMasks, TurnedMasksMeetWhereASolidPixelIsSharedWhateverWasAskedBefore) {
  std::mt19937 rng(44);
  std::uniform_int_distribution<int> size(2, 12), origin(-2, 6), place(0, 4), density(20, 90), pick(0, 5);
  // The last angle is too small to move a pixel on these sizes, yet it is not zero, so the turned
  // mapping is asked for a nearly unturned pose.
  const float turns[] = {0, 90, 30, 45.5f, -17, 0.00001f};
  // 1 and -1 are listed twice, so each comes up in a third of the draws, and 2 and 0.5 in a sixth
  // each.
  const float scales[] = {1, -1, 2, 0.5f, 1, -1};
  auto box = [&](int32_t x, int32_t y) { return RandomBoxAround(rng, x, y, 4, 4); };
  int met = 0, missed = 0;
  for (int round = 0; round < 600; ++round) {
    auto a = RandomMask(rng, size(rng), size(rng), origin(rng), origin(rng), density(rng));
    // Index 1 + pick % 5 leaves out the zero angle, so this sprite has a turn in every round; its
    // partners draw from the whole list and may be unturned.
    TurnedPose p{{}, place(rng), place(rng), scales[pick(rng)], scales[pick(rng)], turns[1 + pick(rng) % 5]};
    p.box = box(p.x, p.y);
    // The first sprite keeps its mask and pose for four partners while theirs change, and each
    // pair is asked both ways round. Anything remembered from one call that does not fit the next
    // gives a wrong answer here.
    for (int partner = 0; partner < 4; ++partner) {
      auto b = RandomMask(rng, size(rng), size(rng), origin(rng), origin(rng), density(rng));
      TurnedPose q{{}, place(rng), place(rng), scales[pick(rng)], scales[pick(rng)], turns[pick(rng)]};
      q.box = box(q.x, q.y);
      bool expect = SharedSolidPixelTurned(*a, p, *b, q);
      ASSERT_EQ(a->PreciseCollisionSprite(0, p.box, p.x, p.y, p.xs, p.ys, p.angle, b.get(), 0, q.box, q.x, q.y, q.xs,
                                          q.ys, q.angle),
                expect)
          << "round " << round << " partner " << partner;
      ASSERT_EQ(b->PreciseCollisionSprite(0, q.box, q.x, q.y, q.xs, q.ys, q.angle, a.get(), 0, p.box, p.x, p.y, p.xs,
                                          p.ys, p.angle),
                expect)
          << "the other way, round " << round << " partner " << partner;
      (expect ? met : missed)++;
    }
  }
  EXPECT_GT(met, 200);
  EXPECT_GT(missed, 300);
}

// A frame number past the mask count, or below zero, picks its mask modulo the count, on every path of the
// test (at scale 1, mirrored, scaled and turned).
TEST(SpriteMasks, AFrameMeetsByItsOwnMaskWhateverItsNumber) {
  // Three masks of 3 x 1: mask k holds pixel k alone.
  auto a = std::make_unique<CSprite>();
  a->width = 3, a->height = 1, a->frameCount = 3;
  a->masks.assign(3, std::vector<uint8_t>(3, 0));
  for (int k = 0; k < 3; ++k) a->masks[size_t(k)][size_t(k)] = 1;
  a->masksReady = true;
  auto dot = std::make_unique<CSprite>();
  dot->width = dot->height = dot->frameCount = 1;
  dot->masks.assign(1, std::vector<uint8_t>(1, 1));
  dot->masksReady = true;
  // Each pose comes with the column expected under a room pixel. Mirrored at x = 3 the sprite
  // covers pixels 2 down to 0, so pixel 0 shows column 2; at scale 2, pixels 4 and 5 both show
  // column 2.
  struct Pose {
    int32_t x;
    float xs, angle;
    int (*column)(int32_t i);  // the frame column under room pixel i
  } poses[] = {
      {0, 1, 0, [](int32_t i) { return i; }},
      {3, -1, 0, [](int32_t i) { return 2 - i; }},
      {0, 2, 0, [](int32_t i) { return i / 2; }},
      {0, 1, 0.00001f, [](int32_t i) { return i; }},
  };
  const SpriteBox wide{-10, 0, 10, 0};
  for (const Pose& p : poses)
    for (int32_t frame : {0, 1, 2, 3, 5, -1, -2, -3, -4, INT32_MIN, INT32_MAX}) {
      // The remainder takes the sign of the frame number, so 3 is added and the remainder taken
      // again: -1 gives 2, -4 gives 2, and INT32_MIN gives -2 and then 1.
      int mask = int((int64_t(frame) % 3 + 3) % 3);
      for (int32_t i = 0; i < 6; ++i) {
        int u = p.column(i);
        // The dot and its box cover room pixel i alone, so each call asks about a single column.
        // Where that column falls outside the frame, as at pixel 5 unscaled, it equals no mask
        // number and the expected answer is no hit.
        ASSERT_EQ(a->PreciseCollisionSprite(frame, wide, p.x, 0, p.xs, 1, p.angle, dot.get(), 0, {i, 0, i, 0}, i, 0, 1,
                                            1, 0),
                  u == mask)
            << "scale " << p.xs << " turn " << p.angle << " frame " << frame << " pixel " << i;
      }
    }
}

TEST(SpriteFrames, EllipseMaskOnAFiveByFiveBox) {
  auto s = Blank(5, 5, 1);
  const int32_t rect[4] = {0, 0, 4, 4};
  // The frame is fully clear, so the solid pixels can only come from the ellipse drawn in the
  // given box, not from the image: the middle row is solid from edge to edge and the four corners
  // stay empty.
  s->SetCollisionMask(true, 1, rect, 2, 0);
  ASSERT_TRUE(s->masksReady);
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(MaskAt(*s, 0, x, 2)) << x;
  EXPECT_FALSE(MaskAt(*s, 0, 0, 0));
  EXPECT_FALSE(MaskAt(*s, 0, 4, 0));
  EXPECT_FALSE(MaskAt(*s, 0, 0, 4));
  EXPECT_FALSE(MaskAt(*s, 0, 4, 4));
}

TEST(SpriteFrames, AutomaticBoxAndPreciseMaskFollowTheTolerance) {
  auto s = Blank(6, 4, 1);
  Put(*s, 0, 3, 2, 0x01FFFFFF);  // alpha 1
  Put(*s, 0, 1, 1, 0x00FFFFFF);  // alpha 0
  const int32_t rect[4] = {0, 0, 0, 0};
  // Mode 0 finds the box from the pixels and ignores the rectangle passed in, which is all zeros
  // here. With tolerance 0 an alpha of 1 is enough and an alpha of 0 is not, so the box shrinks to
  // pixel (3, 2).
  s->SetCollisionMask(true, 0, rect, 0, 0);
  EXPECT_EQ(s->bboxLeft, 3);
  EXPECT_EQ(s->bboxTop, 2);
  EXPECT_EQ(s->bboxRight, 3);
  EXPECT_EQ(s->bboxBottom, 2);
  int solid = 0;
  // Adding up the bytes counts the solid pixels only because a solid pixel is stored as 1; the sum
  // checks that value too.
  for (uint8_t b : s->masks[0]) solid += b;
  EXPECT_EQ(solid, 1);
  EXPECT_TRUE(MaskAt(*s, 0, 3, 2));
  // The own entry is trimmed to the frame's opaque pixels.
  EXPECT_EQ(s->entries[0]->xOffset, 3);
  EXPECT_EQ(s->entries[0]->yOffset, 2);
  EXPECT_EQ(s->entries[0]->cropWidth, 1);
  // A tolerance at 254 x 2^24 admits only alpha 255: nothing qualifies here.
  s->SetCollisionMask(true, 0, rect, 0, 254u << 24);
  // With no pixel found the right edge goes to 0 instead of keeping the 3 from the call before.
  EXPECT_EQ(s->bboxRight, 0);
  EXPECT_FALSE(MaskAt(*s, 0, 3, 2));
}

TEST(SpriteFrames, SharedMasksUniteWithFrameZero) {
  auto s = Blank(4, 4, 3);
  Put(*s, 0, 0, 0, 0xFF000000);
  Put(*s, 2, 3, 3, 0xFF000000);
  const int32_t rect[4] = {0, 0, 3, 3};
  // With shared masks a frame gets its own pixels plus those of frame 0. Frame 2 therefore has
  // both corners, while frame 1, which is blank, has (0, 0) but not the (3, 3) of frame 2.
  s->SetCollisionMask(false, 1, rect, 0, 0);
  EXPECT_TRUE(MaskAt(*s, 1, 0, 0));
  EXPECT_TRUE(MaskAt(*s, 2, 0, 0));
  EXPECT_TRUE(MaskAt(*s, 2, 3, 3));
  EXPECT_FALSE(MaskAt(*s, 1, 3, 3));
  // Separate masks are built afresh from the images, so the pixel frame 1 took from frame 0 must
  // be gone.
  s->SetCollisionMask(true, 1, rect, 0, 0);
  EXPECT_FALSE(MaskAt(*s, 1, 0, 0));
}

TEST(SpriteFrames, MasksFromImagesNeedPreciseAndTransparent) {
  auto s = Blank(3, 3, 2);
  // Black with alpha 1: a pixel is solid by its alpha, whatever its colour.
  Put(*s, 1, 1, 1, 0x01000000);
  s->precise = true;
  s->transparent = true;
  s->BuildMasksFromImages();
  ASSERT_TRUE(s->masksReady);
  EXPECT_TRUE(MaskAt(*s, 1, 1, 1));
  EXPECT_FALSE(MaskAt(*s, 0, 1, 1));
  // Turning precise off discards the masks, and turning it on again builds them only if the sprite
  // is transparent, so both flags are needed.
  s->SetPrecise(false);
  EXPECT_FALSE(s->masksReady);
  s->transparent = false;
  s->SetPrecise(true);
  EXPECT_FALSE(s->masksReady);
}

TEST(SpriteFrames, BoundingBoxWidensOverFrameImages) {
  auto s = Blank(8, 8, 2);
  Put(*s, 0, 2, 5, 0xFF000000);
  Put(*s, 1, 6, 1, 0xFF000000);
  // The mode is set directly to another value first, so that going to mode 0 is a change and has
  // to work out the box.
  s->bboxMode = 1;
  s->SetBBoxMode(0);
  // Each edge is the extreme over both frames: pixels (2, 5) and (6, 1) give left 2 and bottom 5
  // from the first, top 1 and right 6 from the second.
  EXPECT_EQ(s->bboxLeft, 2);
  EXPECT_EQ(s->bboxTop, 1);
  EXPECT_EQ(s->bboxRight, 6);
  EXPECT_EQ(s->bboxBottom, 5);
}

TEST(SpriteFrames, StripsCutFramesAndDropTheRest) {
  std::vector<uint32_t> px(96 * 32, 0xFF102030);
  // The frame width is 96 divided by the count, rounded down: five frames are 19 wide and the last
  // column is dropped. A count of 0 is taken as one frame of the full width.
  struct Case {
    int count, frames, width;
  } cases[] = {{3, 3, 32}, {0, 1, 96}, {5, 5, 19}};
  for (const Case& c : cases) {
    CSprite s;
    s.LoadFromImage(px.data(), 96, 32, c.count, false, false, false, 4, 5, true);
    EXPECT_EQ(s.frameCount, c.frames) << c.count;
    EXPECT_EQ(s.width, c.width) << c.count;
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(int(s.frames.size()), c.frames);
    EXPECT_EQ(s.frames.back()->GetWidth(), c.width);
    EXPECT_EQ(s.xOrigin, 4);
    EXPECT_TRUE(s.preload);
  }
}

TEST(SpriteFrames, AlphaComesFromSourceFramesInTurn) {
  auto dst = Blank(2, 2, 5);
  for (int i = 0; i < 5; ++i)
    for (int p = 0; p < 4; ++p) dst->frames[size_t(i)]->GetData(nullptr)[p] = 0xFF112233;
  auto src = Blank(2, 2, 2);
  for (int p = 0; p < 4; ++p) {
    src->frames[0]->GetData(nullptr)[p] = 0xFF101010;  // alpha from the brightness
    src->frames[1]->GetData(nullptr)[p] = 0xFF202020;
  }
  // Target frame i reads source frame i modulo 2, so five targets see 0x10 and 0x20 in turn. The
  // source pixels are opaque, so copying their alpha instead of their brightness would give 0xFF.
  dst->SetAlphaFromSprite(src.get());
  const uint32_t want[5] = {0x10, 0x20, 0x10, 0x20, 0x10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dst->frames[size_t(i)]->GetData(nullptr)[0] >> 24, want[i]) << i;
}

TEST(SpriteFrames, MergingIntoAnEmptySpriteTakesTheSourceSize) {
  CSprite empty;
  empty.frameCount = 0;
  auto src = Blank(16, 16, 3);
  empty.Merge(src.get());
  EXPECT_EQ(empty.frameCount, 3);
  EXPECT_EQ(empty.width, 16);
  EXPECT_EQ(empty.height, 16);
  ASSERT_EQ(empty.frames.size(), 3u);
  for (const auto& f : empty.frames) {
    EXPECT_EQ(f->GetWidth(), 16);
    EXPECT_EQ(f->GetHeight(), 16);
  }
}

TEST(SpriteFrames, AssignCopiesFramesAndFieldsButNotTheRotatedFlag) {
  auto src = Blank(3, 2, 2);
  Put(*src, 1, 2, 1, 0xFFABCDEF);
  src->xOrigin = 1;
  src->rotatedRect = true;
  src->bboxMode = 2;
  CSprite dst;
  dst.Assign(src.get());
  EXPECT_EQ(dst.frameCount, 2);
  EXPECT_EQ(dst.xOrigin, 1);
  EXPECT_EQ(dst.bboxMode, 2);
  EXPECT_FALSE(dst.rotatedRect);
  ASSERT_EQ(dst.frames.size(), 2u);
  // A different bitmap with the same pixel in it: the frames are copied deeply, so changing or
  // freeing the source leaves the copy intact. The entries below are separate in the same way.
  EXPECT_NE(dst.frames[1].get(), src->frames[1].get());
  EXPECT_EQ(dst.frames[1]->GetData(nullptr)[1 * 3 + 2], 0xFFABCDEFu);
  EXPECT_TRUE(dst.ownsTextureEntries);
  EXPECT_NE(dst.entries[0], src->entries[0]);
  // The returned bitmap belongs to the caller, hence the unique_ptr. Frame 2 is one past the end
  // and gives null, which leaves nothing to free.
  std::unique_ptr<TBitmap> image(dst.GetFrameImage(1));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 3);
  EXPECT_EQ(dst.GetFrameImage(2), nullptr);
}

TEST(PathDraw, VertexCountRoundsHalfToEven) {
  // The counts follow length / 4 rounded to the nearest whole number, with ties going to the even
  // one: 10 gives 2.5 and so 2, 6 gives 1.5 and also 2, and 1 gives 0.25 and so nothing. Closing
  // the path adds one vertex, so 20 gives 6 instead of 5.
  struct Case {
    float length;
    bool closed;
    size_t vertices;
  } cases[] = {{10, false, 2}, {6, false, 2}, {1, false, 0}, {20, false, 5}, {20, true, 6}};
  for (const Case& c : cases) {
    CPath p;
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(c.length, 0, 100);
    if (c.closed) {
      // A closed two-point path doubles back: half the length each way.
      p.ChangePoint(1, c.length / 2, 0, 100);
      p.SetClosed(true);
    }
    std::vector<float> xy = p.DrawVertices(7, 3, false);
    ASSERT_EQ(xy.size(), 2 * c.vertices) << c.length << (c.closed ? " closed" : "");
    if (!xy.empty()) {
      EXPECT_EQ(xy[0], 7.0f);
      EXPECT_EQ(xy[1], 3.0f);
    }
  }
  CPath p;
  p.SetClosed(false);
  // This path starts away from (0, 0), so the sum shows: with the last argument true, the offset
  // (1, 2) is added to the stored points and x starts at 10 + 1.
  p.AddPoint(10, 10, 100);
  p.AddPoint(20, 10, 100);
  std::vector<float> xy = p.DrawVertices(1, 2, true);
  ASSERT_EQ(xy.size(), 4u);
  EXPECT_EQ(xy[0], 11.0f);
  EXPECT_EQ(xy[2], 16.0f);  // t = 0.5
}

// A PNG of w x h pixels (0xAABBGGRR) written to the test folder; returns its path.
std::string PngFile(const char* name, int w, int h, uint32_t rgba) {
  zbb::Image img;
  img.w = w;
  img.h = h;
  img.px.assign(size_t(w) * size_t(h), rgba);
  std::vector<uint8_t> png;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a string.
  EXPECT_TRUE(zbb::EncodePng(img, png));
  // This declares two strings: the path and, after the comma, an empty err for the writer's
  // message.
  std::string path = ::testing::TempDir() + name, err;
  EXPECT_TRUE(zbb::WriteFileBytes(path, png, err));
  return path;
}

struct SpriteTable : ::testing::Test {
  // The list is static so that the hook, a lambda without captures, can reach it. It therefore
  // outlives each test and has to be cleared in SetUp.
  static std::vector<int32_t>& Refreshed() {
    static std::vector<int32_t> r;
    return r;
  }
  void SetUp() override {
    // The image files the tests write lie in the game's folder.
    LoadSave_Reset();
    LoadSave_SetGamePath(::testing::TempDir() + "data.win");
    LoadSave_SetWorkingDirectory(::testing::TempDir());
    LoadSave_SetGameName("AssetTests");
    // The sprite and background tables are global. Emptying them before and after each test lets
    // the tests count on the first slot being 0.
    Sprite_FreeTable();
    Background_FreeTable();
    Refreshed().clear();
    g_AssetServices.refreshInstanceBBoxes = [](int32_t i) { Refreshed().push_back(i); };
  }
  void TearDown() override {
    LoadSave_Reset();
    Sprite_FreeTable();
    Background_FreeTable();
    // Putting the default services back keeps a later test from calling lambdas installed by this
    // one.
    g_AssetServices = AssetServices{};
  }
};

TEST_F(SpriteTable, SlotsAreAppendedNamedAndNeverReused) {
  std::string png = PngFile("four.png", 8, 2, 0xFF0000FF);
  EXPECT_EQ(Sprite_New(), 0);
  int32_t a = Sprite_Add(png.c_str(), 4, false, false, false, false, 0, 0);
  ASSERT_EQ(a, 1);
  EXPECT_STREQ(Sprite_Name(a), "__newsprite1");
  EXPECT_EQ(Sprite_Find("__newsprite1"), 1);
  CSprite* s = Sprite_Data(a);
  EXPECT_EQ(s->frameCount, 4);
  // Frame -1 wraps round to the last of the four.
  EXPECT_EQ(s->GetTexture(-1), s->entries[3]);
  // Deleting empties the slot but keeps its place: the second delete fails, the count stays at 2
  // and the next sprite gets index 2 instead of 0.
  EXPECT_TRUE(Sprite_Delete(0));
  EXPECT_FALSE(Sprite_Delete(0));
  EXPECT_FALSE(Sprite_Exists(0));
  EXPECT_STREQ(Sprite_Name(0), "<undefined>");
  EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
  // A failed load must not use up a slot, which is why the count below is still 2.
  EXPECT_EQ(Sprite_AddAlpha("/nonexistent.png", 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Number(), 2);
  EXPECT_EQ(Sprite_AddAlpha(png.c_str(), 1, false, false, 0, 0), 2);
  EXPECT_TRUE(Sprite_Data(2)->transparent);
}

// A file of these bytes in the game's folder; returns its path.
std::string BytesFile(const char* name, std::vector<uint8_t> bytes) {
  std::string path = ::testing::TempDir() + name, err;
  EXPECT_TRUE(zbb::WriteFileBytes(path, bytes, err));
  return path;
}

TEST_F(SpriteTable, FilesAreDecodedByTheirFirstBytesAndFallBackToPng) {
  std::string png = PngFile("first.png", 6, 2, 0xFF00FF00);
  struct Case {
    const char* what;
    std::string path;
    bool loads;
  } cases[] = {
      {"PNG", png, true},
      {"JPEG signature, not a JPEG", BytesFile("bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4}), false},
      {"GIF signature, not a GIF", BytesFile("bad.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0}), false},
      {"no signature", BytesFile("bad.bin", {1, 2, 3}), false},
      {"missing", ::testing::TempDir() + "none.png", false},
  };
  for (const Case& c : cases) {
    CSprite s;
    // A matching signature is not enough to load: the JPEG and GIF cases have a valid start with
    // no picture behind it. Three bytes without a signature are tried as a PNG and fail there.
    EXPECT_EQ(s.LoadFromFile(c.path, 2, false, false, false, false, 0, 0, true), c.loads) << c.what;
    if (!c.loads) continue;
    EXPECT_EQ(s.frameCount, 2) << c.what;
    EXPECT_TRUE(s.preload) << "loaded with preload clear: " << c.what;
    EXPECT_EQ(s.kind, 0);
  }
}

TEST_F(SpriteTable, ReplaceReloadsInPlaceAndRefreshesInstances) {
  std::string small = PngFile("small.png", 4, 4, 0xFF00FF00);
  std::string wide = PngFile("wide.png", 12, 3, 0xFF00FF00);
  int32_t i = Sprite_Add(small.c_str(), 1, false, false, false, false, 0, 0);
  ASSERT_EQ(i, 0);
  // The 12 x 3 image cut into three gives frames of 4 x 3. The width equals the old one by
  // coincidence, so the height and the frame count are what show that the new image was taken.
  EXPECT_TRUE(Sprite_Replace(i, wide.c_str(), 3, true, false, false, true, 1, 2));
  CSprite* s = Sprite_Data(i);
  EXPECT_EQ(s->width, 4);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(s->frameCount, 3);
  EXPECT_EQ(s->yOrigin, 2);
  EXPECT_STREQ(s->name, "__newsprite0");
  // Exactly one refresh is recorded, from the replacement: adding the sprite did not ask for one.
  EXPECT_EQ(Refreshed(), std::vector<int32_t>{0});
  EXPECT_FALSE(Sprite_Replace(5, wide.c_str(), 1, false, false, false, false, 0, 0));
  EXPECT_FALSE(Sprite_Replace(i, "/nonexistent.png", 1, false, false, false, false, 0, 0));
  EXPECT_FALSE(Sprite_Replace(i, "https://example.invalid/x.png", 1, false, false, false, false, 0, 0));
  // The two failed replacements of this sprite, by a missing file and by a web address, have left
  // its three frames in place.
  EXPECT_EQ(Sprite_Data(i)->frameCount, 3);
}

TEST_F(SpriteTable, AssignChecksBothIndices) {
  std::string png = PngFile("two.png", 4, 2, 0xFF00FF00);
  int32_t a = Sprite_Add(png.c_str(), 2, false, false, false, false, 0, 0);
  int32_t b = Sprite_New();
  EXPECT_FALSE(Sprite_Assign(b, 7));
  EXPECT_FALSE(Sprite_Assign(9, a));
  ASSERT_TRUE(Sprite_Assign(b, a));
  EXPECT_EQ(Sprite_Data(b)->frameCount, 2);
  // The target keeps its own name and index; only the contents come from the source.
  EXPECT_STREQ(Sprite_Name(b), "__newsprite1");
  EXPECT_EQ(Sprite_Data(b)->index, b);
  int32_t d = Sprite_Duplicate(a);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(Sprite_Data(d)->frames.size(), 2u);
  EXPECT_EQ(Sprite_Duplicate(99), -1);
}

TEST_F(SpriteTable, BackgroundsFindTheFirstLiveMatch) {
  int32_t a = Background_New();
  int32_t b = Background_New();
  EXPECT_STREQ(Background_Name(b), "__newbackground1");
  EXPECT_EQ(Background_Find("__newbackground1"), b);
  EXPECT_TRUE(Background_Delete(a));
  EXPECT_EQ(Background_Find("__newbackground0"), -1);
  EXPECT_STREQ(Background_Name(a), "<undefined>");
  // Slot 0 was deleted but is not filled again, so the new background goes to the end.
  EXPECT_EQ(Background_New(), 2);
  Background_Data(2)->CreateColour(3, 2, 0x0000FF, false);
  ASSERT_NE(Background_Data(2)->image, nullptr);
  // The colour has red in its low byte while the image pixel has it in the third, so 0x0000FF
  // becomes red with full alpha, 0xFFFF0000.
  EXPECT_EQ(Background_Data(2)->image->GetData(nullptr)[0], 0xFFFF0000u);
  ASSERT_TRUE(Background_Assign(b, 2));
  EXPECT_EQ(Background_Data(b)->width, 3);
  EXPECT_TRUE(Background_Data(b)->ownsEntry);
  EXPECT_NE(Background_Data(b)->image.get(), Background_Data(2)->image.get());
  EXPECT_FALSE(Background_Assign(b, 8));
}

TEST_F(SpriteTable, FontsAppendInStepsOfFiveWithSpriteMaps) {
  Font_Init();
  // Static so that the lambda below, which captures nothing, can write to it; the clear makes a
  // repeated run start empty.
  static std::vector<std::string> maps;
  maps.clear();
  g_AssetServices.fontFromSprite = [](int32_t, const char* map, bool, int32_t) -> void* {
    maps.push_back(map);
    // The hook makes no font, yet the slots are still handed out below, just as for the missing
    // font file.
    return nullptr;
  };
  EXPECT_EQ(Font_AddFile("missing.ttf", 12, false, false, 32, 127), 0);
  EXPECT_STREQ(Font_Name(0), "__newfont0");
  EXPECT_EQ(Font_Find("__newfont0"), 0);
  std::string png = PngFile("font.png", 6, 2, 0xFF00FF00);
  int32_t spr = Sprite_Add(png.c_str(), 3, false, false, false, false, 0, 0);
  // The sprite has three frames, so the map holds three characters counted up from the first: 65
  // gives "ABC", and 0xE9 gives 0xE9 to 0xEB, two bytes each.
  EXPECT_EQ(Font_AddSprite(spr, 65, true, 1), 1);
  EXPECT_EQ(Font_AddSprite(spr, 0xE9, true, 1), 2);  // two-byte UTF-8 characters
  // These take slots 3 and 4 and fill the first five. The next font is the sixth, and it raises
  // the capacity to 10.
  for (int k = 0; k < 2; ++k) Font_AddFile("x.ttf", 10, false, false, 32, 127);
  EXPECT_EQ(Font_Capacity(), 5);
  EXPECT_EQ(Font_AddFile("x.ttf", 10, false, false, 32, 127), 5);
  EXPECT_EQ(Font_Capacity(), 10);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0], "ABC");
  EXPECT_EQ(maps[1], "\xC3\xA9\xC3\xAA\xC3\xAB");
  EXPECT_TRUE(Font_Delete(1));
  EXPECT_FALSE(Font_Delete(1));
  EXPECT_STREQ(Font_Name(1), "<undefined>");
  // Slot 6 lies within the capacity of 10 but was never handed out, so there is no font to
  // replace.
  EXPECT_FALSE(Font_ReplaceSpriteExt(6, spr, "A", false, 0));
  EXPECT_TRUE(Font_ReplaceSpriteExt(2, spr, "Z", false, 0));
  EXPECT_STREQ(Font_Name(2), "__newfont2");
  // The fixture frees sprites and backgrounds but not fonts, so the font table is set up anew here
  // for whatever runs next.
  Font_Init();
}

}  // namespace
