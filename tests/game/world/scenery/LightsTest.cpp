// Light sources: where and in what colour each catalogue piece draws its light, and the torch the
// flamethrower lights.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// The view sits away from the room's origin so that a light drawn in room coordinates is told from
// one drawn in view coordinates: a centre at room x 55.5 has to come out at 23.5.
constexpr double kViewX = 32, kViewY = 16;
constexpr double kAlpha = 1e-6;  // image_alpha is held in single precision
// Colours are packed as red + green * 256 + blue * 65536, so this is red 192, green 120, blue 48.
constexpr double kTorch = 192 + 120 * 256 + 48 * 65536;

class LightsTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    // Only this built-in is recorded, so LightOf can take the whole call list as light draws.
    game.Record({"draw_sprite_ext"});
  }
  // The catalogue piece made at the cell (3, 4), at (48, 64).
  CInstance* Make(const char* name) {
    // The new instance is found by searching the four kinds of light. The last one found wins, so
    // a light left from an earlier call could be returned in its place; null means that none of
    // the four was made.
    game.Script("scr_gen_object_level", {"3,4", name});
    CInstance* made = nullptr;
    for (int32_t object : {obj_torchfire, obj_ghostfire, obj_lamplight, obj_torch_lightable})
      for (CInstance* i : game.Instances(object)) made = i;
    return made;
  }
  // The arguments of the one draw_sprite_ext of the instance's user event 14, the view at (32, 16).
  std::vector<Value> LightOf(CInstance* inst) {
    game.SetGlobalAt("view_xview", 0, kViewX);
    game.SetGlobalAt("view_yview", 0, kViewY);
    // Cleared right before the event, so that draws from earlier steps are not counted.
    game.ClearCalls();
    UserEvent(inst, 14);
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is only noted
    // here and an empty list goes back for the caller to check by size.
    EXPECT_EQ(game.Calls().size(), 1u);
    return game.Calls().empty() ? std::vector<Value>{} : game.Calls()[0].args;
  }
};

TEST_F(LightsTest, EachPieceDrawsTheLightOnItsBoxCentreInItsColour) {
  struct Row {
    const char* name;
    // 7.5 is the middle of a box over pixels 0 to 15. "Torch Fire" has 11 down, so its light is
    // expected at 64 + 11 - 16 = 59 in the view.
    double cx, cy;  // box centre from the cell's corner
    double colour;
  };
  const double plainLamp = 128 + 116 * 256 + 78 * 65536;
  const Row rows[] = {{"Torch Fire", 7.5, 11, kTorch},
                      {"Torch Fire 2", 7.5, 7.5, kTorch},
                      {"Candle Fire", 7.5, 9.5, kTorch},
                      {"Ghost Fire", 7.5, 11, 12071008},
                      {"Lamp", 7.5, 7.5, plainLamp},
                      {"Hanging Lamp", 7.5, 7.5, plainLamp},
                      {"Red Lamp", 7.5, 7.5, 128 + 32 * 256 + 32 * 65536},
                      {"Green Wall Lamp", 7.5, 7.5, 32 + 128 * 256 + 32 * 65536},
                      {"Blue Hanging Lamp", 7.5, 7.5, 32 + 32 * 256 + 128 * 65536}};
  for (const Row& r : rows) {
    CInstance* light = Make(r.name);
    ASSERT_NE(light, nullptr) << r.name;
    std::vector<Value> a = LightOf(light);
    ASSERT_EQ(a.size(), 9u) << r.name;
    // The arguments run sprite, subimage, x, y, x scale, y scale, rotation, colour, alpha;
    // subimage and rotation are left unchecked.
    EXPECT_EQ(a[0].real(), spr_megadark) << r.name;
    EXPECT_EQ(a[2].real(), 48 + r.cx - kViewX) << r.name;
    EXPECT_EQ(a[3].real(), 64 + r.cy - kViewY) << r.name;
    EXPECT_EQ(a[4].real(), 1) << r.name;
    EXPECT_EQ(a[5].real(), 1) << r.name;
    EXPECT_EQ(a[7].real(), r.colour) << r.name;
    EXPECT_EQ(a[8].real(), 1) << r.name;
    // Gone before the next row, so that Make finds only the new piece.
    game.Builtin("instance_destroy", {}, light);
  }
}

TEST_F(LightsTest, ALampColourChangedLaterShowsAtTheNextLight) {
  CInstance* lamp = Make("Lamp");
  // 255 is pure red in the packed form. The lamp already exists, so the light must read the
  // variable when it is drawn and not keep a colour from creation.
  game.SetVar(lamp, "lamp_color", 255);
  EXPECT_EQ(LightOf(lamp)[7].real(), 255);
}

TEST_F(LightsTest, AnUnlitTorchHasNoLightAndNoFlame) {
  CInstance* torch = Make("Lightable Torch Fire");
  ASSERT_NE(torch, nullptr);
  EXPECT_EQ(Num(torch, "image_alpha"), 0);
  std::vector<Value> a = LightOf(torch);
  ASSERT_EQ(a.size(), 9u);
  // The light is still drawn, in the full torch colour; the two zero scales are what leave nothing
  // to see. Its place is 8 pixels into the cell, not the 7.5 of the burning pieces.
  EXPECT_EQ(a[2].real(), 48 + 8 - kViewX);
  EXPECT_EQ(a[3].real(), 64 + 8 - kViewY);
  EXPECT_EQ(a[4].real(), 0);
  EXPECT_EQ(a[5].real(), 0);
  EXPECT_EQ(a[7].real(), kTorch);
}

// A flame on the torch in view in step t: alpha 0.02 k in step t + k, a torch fire in step t + 50.
TEST_F(LightsTest, AFlamethrowerFlameLightsTheTorchOverFiftySteps) {
  CInstance* torch = game.Create(obj_torch_lightable, 96, 96);
  // The torch is destroyed in the last step, so its end is checked by id and not through the
  // pointer.
  Value id = Id(torch);
  game.Create(obj_flamethrower_fire, 100, 100);
  game.Step();
  EXPECT_EQ(Num(torch, "ready"), 1);
  // The step of contact only marks the torch; the fade begins one step later.
  EXPECT_EQ(Num(torch, "image_alpha"), 0);
  // With the flame gone, the fade has to go on from the mark alone.
  Remove(obj_flamethrower_fire);
  // Step 49 reaches 0.98. The 50th would reach 1, and there the torch gives way to a torch fire at
  // the same place.
  for (int k = 1; k <= 49; ++k) {
    game.Step();
    ASSERT_NEAR(Num(torch, "image_alpha"), 0.02 * k, kAlpha) << k;
  }
  EXPECT_EQ(game.Count(obj_torchfire), 0u);
  game.Step();
  EXPECT_FALSE(Exists(id));
  ASSERT_EQ(game.Count(obj_torchfire), 1u);
  EXPECT_EQ(Num(game.First(obj_torchfire), "x"), 96);
  EXPECT_EQ(Num(game.First(obj_torchfire), "y"), 96);
}

TEST_F(LightsTest, OutOfViewTheTorchNeitherLightsNorFades) {
  CInstance* torch = game.Create(obj_torch_lightable, 96, 96);
  // The flame keeps the 4 pixel offset it has in the test above, so being out of view is the only
  // reason left for no contact to count.
  game.SetVar(torch, "x", 4000);
  game.Create(obj_flamethrower_fire, 4004, 100);
  game.Step();
  EXPECT_EQ(Num(torch, "ready"), 0);
  Remove(obj_flamethrower_fire);
  // Set by hand to the state of a torch ten steps into its fade, 10 * 0.02 = 0.2.
  game.SetVar(torch, "ready", 1);
  game.SetVar(torch, "image_alpha", 0.2);
  game.Step(5);
  EXPECT_NEAR(Num(torch, "image_alpha"), 0.2, kAlpha);
  // Back in view the fade resumes where it stood, 0.2 to 0.22, and does not start over.
  game.SetVar(torch, "x", 96);
  game.Step();
  EXPECT_NEAR(Num(torch, "image_alpha"), 0.22, kAlpha);
}

}  // namespace
