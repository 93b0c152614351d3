// Score pop-ups, the one-shot effects, gore with its blood stains, and body parts.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

using EffectsTest = PlayArena;

// Each user event of the pop-up stands for one amount and one sprite: event 3 takes the score from
// 50 to 850 and shows spr_800pts.
TEST_F(EffectsTest, EachScoreEventAddsItsAmountAndShowsItsSprite) {
  struct Row {
    int event;
    double points;
    int32_t sprite;
  };
  const Row rows[] = {{0, 100, spr_100pts},   {1, 200, spr_200pts},   {2, 400, spr_400pts}, {3, 800, spr_800pts},
                      {4, 1000, spr_1000pts}, {5, 2000, spr_2000pts}, {6, 4000, spr_4000pts}};
  for (const Row& r : rows) {
    // A start other than 0 tells adding an amount from setting the score to it.
    game.SetGlobal("score", 50);
    CInstance* pop = game.Create(obj_score, 100, 100);
    UserEvent(pop, r.event);
    EXPECT_EQ(game.Global("score").real(), 50 + r.points) << r.event;
    EXPECT_EQ(Num(pop, "sprite_index"), r.sprite) << r.event;
  }
  // Two pop-ups of one step add both amounts.
  game.SetGlobal("score", 0);
  UserEvent(game.Create(obj_score, 10, 10), 0);
  UserEvent(game.Create(obj_score, 10, 10), 3);
  EXPECT_EQ(game.Global("score").real(), 900);
}

// Event -1 stands for a pop-up that gets no user event, which must rise and vanish just like the
// others.
TEST_F(EffectsTest, APopUpRisesSlowsAndVanishesAfterSixtyStepsWhateverItsAmount) {
  for (int event : {-1, 0, 6}) {
    game.SetGlobal("score", 0);
    CInstance* pop = game.Create(obj_score, 100, 150);
    Value id = Id(pop);
    if (event >= 0) UserEvent(pop, event);
    EXPECT_EQ(Num(pop, "vspeed"), -3);
    // Friction takes 0.05 off the speed before each move, so the 3 pixels a step are used up in 60
    // steps and the last of them moves nothing. The pop-up rests there and is removed on step 61.
    game.Step(60);
    ASSERT_TRUE(Exists(id)) << event;
    EXPECT_NEAR(Num(pop, "y"), 150 - 88.5, 0.01) << event;  // 2.95 + 2.9 + ... + 0.05: friction, then the move
    game.Step();
    EXPECT_FALSE(Exists(id)) << event;
    if (event < 0) {
      EXPECT_EQ(game.Global("score").real(), 0);  // never given an amount: adds nothing
    }
  }
}

// The lifetime is checked to the step: plain smoke still exists after 29 steps and is gone after
// 30. A change to an effect's sprite or image_speed shifts its number here.
TEST_F(EffectsTest, OneShotEffectsLiveOnePassOfTheirAnimation) {
  struct Row {
    int32_t object;
    int32_t sprite;  // -1: its own
    int steps;
  };
  // The runner keeps image_speed as a 32-bit float: 0.2 added 30 times stays just below 6, so the
  // 0.2 effects end one step after the exact count.
  const Row rows[] = {{obj_smoke, -1, 30},      {obj_smoke, spr_shellbump, 14}, {obj_statuesmoke, -1, 31},
                      {obj_spinthump, -1, 7},   {obj_sparkletrail, -1, 36},     {obj_spinsmoke, -1, 30}};
  for (const Row& r : rows) {
    CInstance* fx = game.Create(r.object, 100, 100);
    Value id = Id(fx);
    // The sprite is replaced after creation, as the lifetime must follow the animation the effect
    // shows now: smoke with spr_shellbump ends after 14 steps instead of 30.
    if (r.sprite >= 0) game.SetVar(fx, "sprite_index", r.sprite);
    game.Step(r.steps - 1);
    EXPECT_TRUE(Exists(id)) << r.object << " " << r.sprite;
    game.Step();
    EXPECT_FALSE(Exists(id)) << r.object << " " << r.sprite;
  }
}

// The stars spread around a point 8 pixels right of and below the puff's origin, here 108, 88.
// After six Steps the first one is at 108 + 12 = 120 and 88 + 6 = 94. Both the list and its order
// are compared, so the puff has to be drawn last, over the stars.
TEST_F(EffectsTest, TheSpinPuffsStarsFlyApartForSixteenStepsAndThePuffGoesOn) {
  game.Record({"audio_play_sound", "draw_sprite"});
  CInstance* puff = game.Create(obj_spinsmoke, 100, 80);
  EXPECT_EQ(Plays(snd_spinstomp), 1);
  game.Step(5);
  // Drops the draws of the first five steps, and the sound played at creation, so that one step's
  // calls remain.
  game.ClearCalls();
  game.Step();  // six Steps: the stars are 12 pixels apart sideways and 6 up and down
  std::vector<std::vector<double>> drawn;
  // Sounds are recorded in the same list, hence the filter by name.
  for (const harness::Call& c : game.Calls())
    if (c.name == "draw_sprite") drawn.push_back({c.args[0].real(), c.args[1].real(), c.args[2].real(), c.args[3].real()});
  const std::vector<std::vector<double>> want = {{spr_spinstar, 0, 120, 94},
                                                 {spr_spinstar, 0, 96, 94},
                                                 {spr_spinstar, 0, 120, 82},
                                                 {spr_spinstar, 0, 96, 82},
                                                 {spr_smoke, Num(puff, "image_index"), 100, 80}};
  EXPECT_EQ(drawn, want);
  // Makes 5 + 1 + 10 = 16 steps since creation.
  game.Step(10);  // alarm 0 has fired: only the puff
  ASSERT_EQ(Num(puff, "starstop"), 1);
  game.ClearCalls();
  game.Step();
  // The single call rules out a star and also a second sound, since both built-ins are still being
  // recorded.
  ASSERT_EQ(game.Calls().size(), 1u);
  EXPECT_EQ(game.Calls()[0].args[0].real(), spr_smoke);
}

// The splash starts in a random direction in the upper half circle, from 0 up to but not including
// 180 degrees. After six steps it leaves its stain, once.
TEST_F(EffectsTest, AGoreSplashLeavesExactlyOneStainSixStepsLaterWhereItIsThen) {
  CInstance* gore = game.Create(obj_gore, 190, 100);
  // Compared as floats, because the runner's 32-bit value differs from the double 0.4 in its last
  // digits.
  EXPECT_FLOAT_EQ(Num(gore, "gravity"), 0.4);
  EXPECT_FLOAT_EQ(Num(gore, "friction"), 0.05);
  double speed = Num(gore, "speed"), direction = Num(gore, "direction");
  EXPECT_GE(speed, 2);
  EXPECT_LT(speed, 4);
  EXPECT_GE(direction, 0);
  EXPECT_LT(direction, 180);
  game.Step(5);
  EXPECT_EQ(game.Count(obj_bloodstain), 0u);
  // Read before the sixth step: the stain is made where the gore stood before that step moved it.
  double x = Num(gore, "x"), y = Num(gore, "y");
  game.Step();
  ASSERT_EQ(game.Count(obj_bloodstain), 1u);
  CInstance* stain = game.First(obj_bloodstain);
  EXPECT_EQ(Num(stain, "x"), x);
  EXPECT_NEAR(Num(stain, "y"), y, 0.06);  // its own gravity has moved it once
  EXPECT_EQ(Num(stain, "image_alpha"), 0.2f);
  EXPECT_EQ(Num(stain, "image_speed"), 0);
  double frame = Num(stain, "image_index");
  // The stain keeps one whole frame from 0 to 7, and its image_speed of 0 holds it there.
  EXPECT_EQ(frame, std::floor(frame));
  EXPECT_GE(frame, 0);
  EXPECT_LE(frame, 7);
  // Ten more steps show that the gore does not go on leaving stains.
  game.Step(10);
  EXPECT_EQ(game.Count(obj_bloodstain), 1u);
}

// Both start far left of the view, and one Step is enough to remove them.
TEST_F(EffectsTest, GoreAndStainsOutsideTheViewAreRemoved) {
  for (int32_t object : {obj_gore, obj_bloodstain}) {
    Value id = Id(game.Create(object, -200, 100));
    game.Step();
    EXPECT_FALSE(Exists(id)) << object;
  }
}

// Creation lifts the part one pixel, from 100 to 99, and draws its speeds at random. Sideways it
// gets between half a pixel and one pixel a step, to either side, so it never goes straight up.
TEST_F(EffectsTest, ABodyPartIsTossedUpAndSidewaysWithinItsRanges) {
  // Many parts are made because the side is random; over the forty, both sides have to turn up.
  bool left = false, right = false;
  for (int i = 0; i < 40; ++i) {
    CInstance* part = game.Create(obj_bodypart, 100, 100);
    EXPECT_EQ(Num(part, "y"), 99);
    double v = Num(part, "vspeed"), h = Num(part, "hspeed");
    EXPECT_GE(v, -2.5);
    EXPECT_LT(v, -0.5);
    EXPECT_EQ(Num(part, "prevvspeed"), v);
    EXPECT_TRUE((h >= 0.5 && h < 1) || (h >= -1 && h < -0.5)) << h;
    left = left || h < 0;
    right = right || h > 0;
    double wait = game.VarAt(part, "alarm", 0).real();
    EXPECT_GE(wait, 256);
    EXPECT_LE(wait, 276);
    EXPECT_EQ(Num(part, "friction"), 0.01f);
    EXPECT_EQ(Num(part, "image_speed"), 0);
    game.Builtin("instance_destroy", {}, part);
  }
  EXPECT_TRUE(left && right);
}

// A part that falls at more than some speed from 1 up to 1.5 is thrown back at half of it, and the
// faster ones are also lifted a pixel. Falling at 3 gives a bounce of -1.5, which friction makes
// -1.49, so y ends at 156 - 1.49 - 1 = 153.51. Falling at 1.5 gives -0.74 without the lift, so
// 155.26. At 1 or less the part stops where it lies.
TEST_F(EffectsTest, ALandingBodyPartBouncesWithHalfItsFallUntilItFallsSlowly) {
  struct Row {
    double falling;
    double bounce;
    bool lifted;
  };
  const Row rows[] = {{3, -1.5, true}, {2, -1, true}, {1.5, -0.75, false}, {1, 0, false}, {0.5, 0, false}};
  Floor(64, 160, 160);
  for (const Row& r : rows) {
    CInstance* part = game.Create(obj_bodypart, 100, 100);
    // Set after creation, which moves y by a pixel and picks random speeds; clearing hspeed and
    // gravity leaves the bounce as the only motion.
    game.SetVar(part, "y", 156);  // its 8-pixel box rests on the floor
    game.SetVar(part, "hspeed", 0);
    game.SetVar(part, "gravity", 0);
    game.SetVar(part, "vspeed", r.falling);
    game.Step();
    double moved = r.bounce < 0 ? r.bounce + 0.01 : 0;  // its friction of 0.01 slows the bounce once
    EXPECT_NEAR(Num(part, "vspeed"), moved, 1e-5) << r.falling;
    EXPECT_NEAR(Num(part, "y"), 156 + moved - (r.lifted ? 1 : 0), 1e-4) << r.falling;
    game.Builtin("instance_destroy", {}, part);
  }
}

// Whatever gravity it is given, here 0.25, one step in the air brings it to 0.125.
TEST_F(EffectsTest, ABodyPartInTheAirFallsWithItsOwnLighterGravity) {
  CInstance* part = game.Create(obj_bodypart, 100, 60);
  game.SetVar(part, "gravity", 0.25);
  game.Step();
  EXPECT_FLOAT_EQ(Num(part, "gravity"), 0.125);
  // It spins against its rolling.
  double h = Num(part, "hspeed"), angle = Num(part, "image_angle");
  game.Step();
  EXPECT_NEAR(Num(part, "image_angle"), angle - h, 1e-5);
}

// Each run of alarm 1 takes 0.05 off the alpha and sets the alarm to 1 again, so the fade goes on
// every step. From 0.1 the event leaves 0.05, the next Step uses up the rest, and the part is
// removed on the Step after that.
TEST_F(EffectsTest, ABodyPartFadesOutOnceItsFadeStarts) {
  CInstance* part = game.Create(obj_bodypart, 100, 60);
  Value id = Id(part);
  game.SetVar(part, "image_alpha", 0.1);
  // Event type 2 is the alarm and 1 its number, so the fade runs at once without the wait of alarm
  // 0.
  game.Builtin("event_perform", {2, 1}, part);
  EXPECT_NEAR(Num(part, "image_alpha"), 0.05, 1e-6);
  EXPECT_EQ(game.VarAt(part, "alarm", 1).real(), 1);
  game.Step();
  EXPECT_TRUE(Exists(id));
  game.Step();
  EXPECT_FALSE(Exists(id));
}

// Creation sets alarm 0 to 256 steps or more; performing it directly skips that wait. The frame
// rate is checked first, because the expected start of the fade depends on it.
TEST_F(EffectsTest, ABodyPartStartsFadingWhenTheRealFrameRateIsSixtyOrLess) {
  CInstance* part = game.Create(obj_bodypart, 100, 60);
  ASSERT_LE(game.Global("fps_real").real(), 60);  // the test clock runs exactly at the room speed
  Alarm(part, 0);
  EXPECT_EQ(game.VarAt(part, "alarm", 1).real(), 1);
}

}  // namespace
