// The moving saw: the blade's band, carrying and pushing, the hum in and out of view, and circling
// from a circle marker at room start.
#include <gtest/gtest.h>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

using MovingSawTest = RidersArena;

// The blade: the 28 rows above the block, as wide as the block. Hits are counted by the health
// they take, the protection after each cleared.
TEST_F(MovingSawTest, APlayerInTheBladesBandIsHitEveryStep) {
  struct Row {
    const char* name;
    double left, feet;
    bool hit;
  };
  const Row rows[] = {{"on the block", kX + 2, kY, true},
                      {"feet in the band's top row", kX + 2, kY - 27, true},
                      {"above the band", kX + 2, kY - 28, false},
                      {"beside the band", kX + 16, kY - 4, false},
                      {"overlapping its right column", kX + 15, kY - 4, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    game.Create(obj_movingsaw, kX, kY);
    CInstance* p = PlayerAt(r.left, r.feet);
    Floor(r.left - 16, r.left + 16, r.feet);
    game.SetVar(p, "health", 50);
    for (int n = 0; n < 3; ++n) {
      game.SetVar(p, "invincible", 0);
      game.Step();
    }
    EXPECT_EQ(Num(p, "health"), r.hit ? 47 : 50);
    for (int32_t o : {obj_movingsaw, obj_zazev, obj_solid, obj_gore}) Remove(o);
    game.Step();
  }
}

TEST_F(MovingSawTest, ItCarriesAPlayerOnItAndPushesOneInItsWay) { ExpectCarriesAndPushes(obj_movingsaw); }

TEST_F(MovingSawTest, ItHumsEvery15StepsUnlessMoreThan16PixelsOutOfView) {
  struct Row {
    double dx;  // from the view's right edge to the saw's left edge
    int plays;
  };
  double right = game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real();
  game.Record({"audio_play_sound"});
  for (const Row& r : {Row{-16, 2}, Row{16, 2}, Row{17, 0}}) {
    SCOPED_TRACE(r.dx);
    game.ClearCalls();
    game.Create(obj_movingsaw, right + r.dx, kY);
    game.Step(30);
    EXPECT_EQ(Plays(snd_engine), r.plays);
    Remove(obj_movingsaw);
  }
}

// Each circle marker sets its start; on an arrow as well, the saw circles and ignores the arrow.
TEST_F(MovingSawTest, ACircleMarkerAtRoomStartMakesItCircle) {
  struct Row {
    int32_t marker;
    double direction, turn;
  };
  const Row rows[] = {{obj_clockwise, 0, -0.89625},
                      {obj_cclockwise, 180, 0.89625},
                      {obj_clockwiseb, 180, -0.89625},
                      {obj_cclockwiseb, 0, 0.89625}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.marker);
    game.Create(r.marker, kX, kY);
    game.Create(obj_up, kX, kY);
    CInstance* saw = game.Create(obj_movingsaw, kX, kY);
    game.Builtin("event_perform", {7, 4}, saw);
    game.Step(10);
    EXPECT_NEAR(Num(saw, "speed"), 1, 1e-9);
    double want = r.direction + 10 * r.turn;
    EXPECT_NEAR(Num(saw, "direction"), want < 0 ? want + 360 : want, 1e-4);
    for (int32_t o : {r.marker, obj_up, obj_movingsaw}) Remove(o);
  }
}

}  // namespace
