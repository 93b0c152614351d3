// The player's look: sprite, mask and animation by what it does, the skid sound, the kick pose and
// its drawing.
#include <string>
#include <vector>

#include "tests/game/world/player/PlayerFixture.h"

namespace {

using playertest::kTol;
using playertest::PlayerFixture;

using PlayerLook = PlayerFixture;

// Checks how the player's end step event turns its state into a sprite, mask and animation, and
// how the result is drawn. The first tests set the variables and raise that event alone, so that
// movement cannot change them first; the later ones let whole steps run. The skid sound depends on
// skidnow, which the event keeps from one step to the next.
constexpr double kKeep = -100;  // the case does not look at this value

// One row of the pose table: the values given to the player and the globals first, then the look
// expected from them. An animation value of kKeep is not compared.
struct Pose {
  const char* what;
  double powerup, isduck, holding, state, direct, hspeed, vspeed, isswim, kicking, pmeter;
  double sprite, imageSpeed, imageIndex;
  int32_t mask;
};

TEST_F(PlayerLook, SpriteAndAnimationByPose) {
  const Pose poses[] = {
      {"standing", 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 52, 0, 0.99, spr_bigmask},
      {"walking", 5, 0, 0, 1, 1, 2.5, 0, 0, 0, 0, 52, 0.25, kKeep, spr_bigmask},
      {"running", 5, 0, 0, 1, 1, 2.5, 0, 0, 0, 6, 54, 0.25, kKeep, spr_bigmask},
      {"skidding", 1, 0, 0, 1, 1, -0.002, 0, 0, 0, 0, 4, kKeep, kKeep, spr_bigmask},
      {"barely sliding back", 1, 0, 0, 1, 1, -0.0005, 0, 0, 0, 0, 0, kKeep, kKeep, spr_bigmask},
      {"skidding left", 1, 0, 0, 1, -1, 0.002, 0, 0, 0, 0, 4, kKeep, kKeep, spr_bigmask},
      {"jumping", 1, 0, 0, 2, 1, 0, -2, 0, 0, 0, 1, kKeep, kKeep, spr_bigmask},
      {"jumping at a run", 1, 0, 0, 2, 1, 0, -2, 0, 0, 6, 3, kKeep, kKeep, spr_bigmask},
      {"swimming up", 3, 0, 0, 2, 1, 0, -1, 1, 0, 6, 32, 0, 1, spr_bigmask},
      {"sinking", 3, 0, 0, 2, 1, 0, 1, 1, 0, 0, 32, 0, 0, spr_bigmask},
      {"carrying, standing", 2, 0, 2, 0, 1, 0, 0, 0, 0, 0, 20, 0, 0.99, spr_bigmask},
      {"carrying, walking", 2, 0, 2, 1, 1, 1, 0, 0, 0, 0, 20, 0.1, kKeep, spr_bigmask},
      {"carrying, in the air", 2, 0, 2, 2, 1, 0, 1, 0, 0, 0, 20, 0, 2, spr_bigmask},
      {"climbing still", 1, 0, 0, 3, 1, 0, 0, 0, 0, 0, 5, 0, kKeep, spr_bigmask},
      {"climbing", 1, 0, 0, 3, 1, 0, 1, 0, 0, 0, 5, 0.15, kKeep, spr_bigmask},
      {"wall slide", 8, 0, 0, 4, 1, 0, 1, 0, 0, 0, 95, kKeep, kKeep, spr_bigmask},
      {"kicking", 4, 0, 2, 1, 1, 1, 0, 0, 1, 0, 50, kKeep, kKeep, spr_bigmask},
      {"ducking, carrying and kicking", 6, 1, 2, 0, 1, 0, 0, 0, 1, 0, 73, 0.7, kKeep, spr_smallmask},
      {"no such character", 9, 0, 0, 2, 1, 0, 1, 0, 0, 0, 0, kKeep, kKeep, spr_bigmask},
      {"character 0 ducking", 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, kKeep, kKeep, spr_smallmask},
  };
  // One player serves all rows, so every variable that a row depends on is set again in each pass.
  Player(100, 160);
  for (const Pose& p : poses) {
    game.SetGlobal("powerup", p.powerup);
    Meter(p.pmeter);
    const std::pair<const char*, double> vars[] = {
        {"isduck", p.isduck}, {"holding", p.holding}, {"state", p.state},   {"direct", p.direct},
        {"hspeed", p.hspeed}, {"vspeed", p.vspeed},   {"isswim", p.isswim}, {"iamkicking", p.kicking},
        {"skidnow", 0},       {"image_speed", 0.7},   {"image_index", 3},
    };
    for (const auto& [name, value] : vars) Set(name, value);
    game.Builtin("event_perform", {3, 2}, player);
    EXPECT_EQ(Get("sprite_index"), p.sprite) << p.what;
    EXPECT_EQ(Get("mask_index"), p.mask) << p.what;
    if (p.imageSpeed != kKeep) { EXPECT_NEAR(Get("image_speed"), p.imageSpeed, kTol) << p.what; }
    if (p.imageIndex != kKeep) { EXPECT_NEAR(Get("image_index"), p.imageIndex, kTol) << p.what; }
    Set("skidnow", 0);
  }
}

TEST_F(PlayerLook, TheSkidSoundPlaysAsLongAsTheSkid) {
  Player(100, 160);
  game.Record({"audio_play_sound", "audio_stop_sound"});
  Set("state", 1);
  Set("direct", 1);
  Set("hspeed", -0.002);
  // Three end steps with the same skid must start the sound once. Since it loops, starting it in
  // each step would pile up copies.
  for (int i = 0; i < 3; ++i) game.Builtin("event_perform", {3, 2}, player);
  ASSERT_EQ(CallsWith("audio_play_sound", snd_skid), 1);
  for (const harness::Call& call : game.Calls()) {
    if (call.name != "audio_play_sound") continue;
    EXPECT_EQ(call.args[1].real(), 1);     // priority
    EXPECT_TRUE(call.args[2].truth());     // looping
  }
  EXPECT_EQ(Get("skidnow"), 1);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), 0);
  // Turned to the motion: the sound stops in the same end step.
  Set("hspeed", 1);
  game.Builtin("event_perform", {3, 2}, player);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), 1);
  EXPECT_EQ(Get("skidnow"), 0);
}

// With skidnow at 2 the event leaves the sound alone: it neither starts one as from 0 nor stops
// one as from 1. Both directions of motion are tried, so one of them goes against the facing.
TEST_F(PlayerLook, ASkidFlagSetElsewhereNeitherStartsNorStopsTheSound) {
  Player(100, 160);
  game.Record({"audio_play_sound", "audio_stop_sound"});
  Set("skidnow", 2);
  for (double hspeed : {-1.0, 1.0}) {
    Set("state", 1);
    Set("hspeed", hspeed);
    game.Builtin("event_perform", {3, 2}, player);
  }
  EXPECT_EQ(CallsWith("audio_play_sound", snd_skid), 0);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), 0);
  EXPECT_EQ(Get("skidnow"), 2);
}

TEST_F(PlayerLook, SkiddingInPlay) {
  Floor(160);
  SettledPlayer(150, 160);
  game.Record({"audio_play_sound", "audio_stop_sound"});
  Set("hspeed", -2);
  game.KeyDown(playertest::kRight);
  // Turning takes 0.135 off in each step, so after five steps the speed is still -1.325 and the
  // skid goes on. It crosses zero at about step 15, well within the 30 further steps.
  game.Step(5);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_skid), 1);
  EXPECT_EQ(Get("sprite_index"), spr_player_durian_skid);
  game.Step(30);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_skid), 1);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), 1);
  EXPECT_EQ(Get("sprite_index"), spr_player_durian_walk);
}

TEST_F(PlayerLook, TheKickPoseLastsTenStepsFromTheLastKick) {
  Floor(160);
  SettledPlayer(150, 160);
  UserEvent(7);
  game.Step(5);
  // The second kick starts the ten steps again. The pose is still there 14 steps after the first
  // kick and ends on the fifteenth, ten after the second.
  UserEvent(7);
  game.Step(9);
  EXPECT_EQ(Get("iamkicking"), 1);
  EXPECT_EQ(Get("sprite_index"), spr_player_durian_kick);
  game.Step();
  EXPECT_EQ(Get("iamkicking"), 0);
  EXPECT_EQ(Get("sprite_index"), spr_player_durian_walk);
}

TEST_F(PlayerLook, DrawnMirroredAtAWholePixelAndInvertedWhileFlashing) {
  struct Case {
    double x, direct, flashing, drawnX;
  } cases[] = {{100.5, 1, 0, 100}, {101.5, -1, 0, 102}, {120.25, -1, 1, 120}};
  Floor(160);
  SettledPlayer(100, 160);
  for (const Case& k : cases) {
    Set("x", k.x);
    Set("direct", k.direct);
    Set("isflashing", k.flashing);
    Set("image_alpha", 0.4);
    game.Record({"draw_sprite_ext", "shader_set", "shader_reset"});
    game.Step();
    const std::vector<harness::Call>& calls = game.Calls();
    int drawn = -1, set = -1, reset = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
      const harness::Call& call = calls[i];
      // Other objects draw in the same step, so the player's call is picked out by its sprite and
      // y. The x is left out of the match because it is the value under test.
      if (call.name == "draw_sprite_ext" && call.args[0].real() == Get("sprite_index") &&
          call.args[3].real() == Get("y"))
        drawn = int(i);
      if (call.name == "shader_set" && call.args[0].real() == sha_invert) set = int(i);
      // Takes the first reset after the inverting shader was set; resets before it belong to other
      // drawing.
      if (call.name == "shader_reset" && set >= 0 && reset < 0) reset = int(i);
    }
    ASSERT_GE(drawn, 0) << k.x;
    const harness::Call& draw = calls[drawn];
    EXPECT_EQ(draw.args[2].real(), k.drawnX) << k.x;
    // The facing is passed as the horizontal scale, so -1 mirrors the sprite.
    EXPECT_EQ(draw.args[4].real(), k.direct) << k.x;
    EXPECT_EQ(draw.args[5].real(), 1);
    EXPECT_EQ(draw.args[7].real(), 16777215);
    EXPECT_NEAR(draw.args[8].real(), 0.4, kTol);
    if (k.flashing == 1) {
      // The draw has to fall between setting and resetting the shader. Otherwise the player would
      // not be inverted, or the effect would spread to what is drawn next.
      EXPECT_TRUE(set >= 0 && set < drawn && reset > drawn) << k.x;
    } else {
      EXPECT_EQ(set, -1) << k.x;
    }
    // The calls are emptied so that the positions found in the next case refer to its own step
    // only.
    game.ClearCalls();
  }
}

}  // namespace
