// The typed entries generated code calls instead of the function table: each does what its built-in does
// with the same arguments, in the running game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/core/Code/Instance.h"
#include "runner/function/World/Function_World.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Text.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// What the game shows after an entry ran: pixels, positions and counts read through the built-ins, or the
// renderer state the entry sets.
using TypedSeen = std::vector<double>;

// For a case the driver calls reset and look, then typed and look, then reset, builtin and look
// again. So reset has to lead back to an equivalent state even after the typed call has changed
// it, and look must not disturb what it reads.
struct TypedEntryCase {
  const char* name;
  std::function<void(CInstance*)> reset;    // the state both calls start from
  std::function<double(CInstance*)> typed;  // the typed entry (its result, 0 when it gives none)
  std::function<double(CInstance*)> builtin;
  // An empty reading means the case is judged by its result alone; otherwise the reading after the
  // typed call has to differ from the first one.
  std::function<TypedSeen(CInstance*)> look;
  bool sameResult = true;  // false where the two calls give different results (new instances' ids)
};

const char* const kTypedShaderSources[8] = {"", "", "", "", "", "", "vs", "ps"};

class GameTypedEntriesTest : public GameRunTest {};

TEST_F(GameTypedEntriesTest, EachTypedEntryDoesWhatItsBuiltinDoes) {
  game.sprites.push_back(SquareSprite("spr_box", 8));
  game.header.width = game.rooms[0].w;  // the window shows the room unscaled
  game.header.height = game.rooms[0].h;
  Write();
  // Sprite 0 is the box only as long as the fixture's game brings no sprites of its own. kKeeper
  // is the object the create and destroy cases make instances of and count.
  constexpr int kSprite = 0, kKeeper = 1;
  // These are filled in the Draw event, after the case table has been built, so the cases capture
  // them by reference; a copy would keep the -1.
  int32_t surface = -1, font = -1, shader = -1, uniform = -1;
  int32_t victim = -1;  // the instance the destroy case removes
  // All four values are exact as floats, so the float array of the typed call and the doubles
  // given to the built-in can be compared for equality.
  const float uniformValues[4] = {1.5f, -2, 3.25f, 4};

  // An 8-pixel box drawn at (4, 4) with scale 2 by 1 covers x 4 to 19 and y 4 to 11 when its
  // origin is the top-left corner. The samples at x 5, 12, 19 and y 5, 10 then fall inside and the
  // rest just outside, so a wrong position or scale shows.
  auto pixels = [](CInstance* self) {
    TypedSeen out;
    for (int y : {2, 5, 10, 13})
      for (int x : {2, 5, 12, 19, 21}) out.push_back(CallBuiltinReal(self, "draw_getpixel", {double(x), double(y)}));
    return out;
  };
  auto count = [=](CInstance* self) { return CallBuiltinReal(self, "instance_number", {kKeeper}); };
  // The leading 1 or 0 keeps a missing instance apart from one that stands at (0, 0).
  auto where = [](int32_t id) {
    CInstance* i = CInstance_FindByIdFast(id);
    return i ? TypedSeen{1, i->x, i->y, double(i->objectIndex)} : TypedSeen{0};
  };
  // The pointer is captured by copy because the parameter is gone once getter returns.
  auto getter = [](int32_t (*read)()) {
    return [=](CInstance*) { return TypedSeen{double(read())}; };
  };
  double created = -1;  // the id the create case's last call gave

  // The order matters: the last checks of the test refer to rows 1 and 6 by index, and the surface
  // case leaves its surface as the target until the loop is over, so the pixel case comes before
  // it.
  const TypedEntryCase cases[] = {
      {"F_DrawSpriteExt", [](CInstance* self) { CallBuiltinReal(self, "draw_clear", {0}); },
       [](CInstance* self) { F_DrawSpriteExt(self, kSprite, 0, 4, 4, 2, 1, 0, 0x0000FF, 1); return 0.0; },
       [](CInstance* self) { return CallBuiltinReal(self, "draw_sprite_ext", {kSprite, 0, 4, 4, 2, 1, 0, 0x0000FF, 1}); },
       pixels},
      {"F_MakeColourRGB", [](CInstance*) {}, [](CInstance*) { return double(F_MakeColourRGB(10, 20, 30)); },
       [](CInstance* self) { return CallBuiltinReal(self, "make_colour_rgb", {10, 20, 30}); },
       [](CInstance*) { return TypedSeen{}; }},
      {"F_SurfaceSetTarget",
       [&](CInstance* self) {
         // Before the typed call the surface is not the target yet and there is nothing to take
         // off; before the built-in this undoes the typed call.
         if (GR_Surface_CurrentTarget(0) == surface) CallBuiltinReal(self, "surface_reset_target", {});
       },
       [&](CInstance*) { return double(F_SurfaceSetTarget(surface)); },
       [&](CInstance* self) { return CallBuiltinReal(self, "surface_set_target", {double(surface)}); },
       getter([] { return GR_Surface_CurrentTarget(0); })},
      {"F_DrawSetFont", [](CInstance* self) { CallBuiltinReal(self, "draw_set_font", {-1}); },
       [&](CInstance*) { F_DrawSetFont(font); return 0.0; },
       [&](CInstance* self) { return CallBuiltinReal(self, "draw_set_font", {double(font)}); }, getter(GR_Text_GetFont)},
      {"F_DrawSetHAlign", [](CInstance* self) { CallBuiltinReal(self, "draw_set_halign", {0}); },
       [](CInstance*) { F_DrawSetHAlign(2); return 0.0; },
       [](CInstance* self) { return CallBuiltinReal(self, "draw_set_halign", {2}); }, getter(GR_Text_GetHAlign)},
      {"F_ShaderSetUniformF",
       [&](CInstance* self) {
         // Zeroing the values makes the first look {0, 0, 0, 0} and wipes what the typed call
         // wrote, so the built-in has to write all four itself. It also ensures that look finds
         // four values to copy.
         CallBuiltinReal(self, "shader_set", {double(shader)});
         Shader_Commit();
         Shader_Current()->uniforms[size_t(uniform)].values.assign(4, 0.0f);
       },
       [&](CInstance*) { F_ShaderSetUniformF(uniform, 4, uniformValues); return 0.0; },
       [&](CInstance* self) {
         return CallBuiltinReal(self, "shader_set_uniform_f", {double(uniform), 1.5, -2, 3.25, 4});
       },
       [&](CInstance*) {
         const std::vector<float>& v = Shader_Current()->uniforms[size_t(uniform)].values;
         return TypedSeen(v.begin(), v.begin() + 4);
       }},
      {"Instance_Create_Direct",
       [&](CInstance* self) {
         // Removes the instance the previous call made, so both calls start from the same number
         // of keepers. The built-in's instance stays for the cases that follow.
         if (created >= 0) CallBuiltinReal(self, "instance_destroy", {created});
         created = -1;
       },
       [&](CInstance*) { return created = Instance_Create_Direct(40, 24, kKeeper); },
       [&](CInstance* self) { return created = CallBuiltinReal(self, "instance_create", {40, 24, kKeeper}); },
       [&](CInstance* self) {
         // The id is left out of the reading, as the two created instances have different ids;
         // existence, position, object and keeper count must agree.
         TypedSeen seen = where(int32_t(created));
         seen.push_back(count(self));
         return seen;
       },
       false},
      {"Instance_Destroy_Direct",
       [&](CInstance* self) { victim = int32_t(CallBuiltinReal(self, "instance_create", {50, 50, kKeeper})); },
       [&](CInstance* self) {
         // The entry takes its arguments as an array of pointers, so the id needs a local that
         // lives through the call.
         RValue id = RValue_Real(victim);
         RValue* args[] = {&id};
         Instance_Destroy_Direct(self, self, 1, args);
         return 0.0;
       },
       [&](CInstance* self) { return CallBuiltinReal(self, "instance_destroy", {double(victim)}); },
       [&](CInstance* self) {
         return TypedSeen{CallBuiltinReal(self, "instance_exists", {double(victim)}), count(self)};
       }},
      {"Move_Snap_Direct", [](CInstance* self) { self->SetPosition(37, 21); },
       [](CInstance* self) { Move_Snap_Direct(self, 16, 8); return 0.0; },
       [](CInstance* self) { return CallBuiltinReal(self, "move_snap", {16, 8}); },
       [](CInstance* self) { return TypedSeen{self->x, self->y}; }},
  };

  struct Outcome {
    TypedSeen before, typed, builtin;
    double typedResult = 0, builtinResult = 0;
  };
  std::vector<Outcome> outcomes;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    surface = int32_t(CallBuiltinReal(self, "surface_create", {16, 16}));
    font = int32_t(CallReal(self, "font_add_sprite_ext", {R(kSprite), Text("AB"), R(0), R(1)}));
    shader = Shader_Add("sha_water", 1, kTypedShaderSources);
    Shader_Compile(Shader_Data(shader));
    uniform = int32_t(CallReal(self, "shader_get_uniform", {R(shader), Text("time")}));
    // A failure leaves just this lambda and Run still finishes, but the cases are skipped and the
    // size check after the run fails too. Going on with -1 would index far outside the uniforms.
    ASSERT_GE(uniform, 0);
    for (const TypedEntryCase& c : cases) {
      Outcome o;
      c.reset(self);
      o.before = c.look(self);
      o.typedResult = c.typed(self);
      o.typed = c.look(self);
      // Without this second reset the built-in would start from the typed entry's outcome, and one
      // that did nothing would still match.
      c.reset(self);
      o.builtinResult = c.builtin(self);
      o.builtin = c.look(self);
      outcomes.push_back(o);
    }
    // The surface case left the surface as the target, so it is taken off before it is freed.
    CallBuiltinReal(self, "surface_reset_target", {});
    CallBuiltinReal(self, "shader_reset", {});
    CallBuiltinReal(self, "surface_free", {double(surface)});
  };
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    const char* name = cases[i].name;
    EXPECT_EQ(o.typed, o.builtin) << name;
    // The built-in gives the typed entry's result where the entry has one (read as 0 for none).
    if (cases[i].sameResult && o.typedResult != 0) {
      EXPECT_EQ(o.typedResult, o.builtinResult) << name;
    }
    // Each call shows: the state it leaves is not the state it started from.
    if (!o.before.empty()) {
      EXPECT_NE(o.typed, o.before) << name;
    }
  }
  // Red is in the lowest byte: 10 + 5120 + 1966080 = 1971210. This row shows nothing to look at,
  // so the fixed number guards against both calls being wrong alike.
  EXPECT_EQ(outcomes[1].typedResult, 10 + 20 * 256 + 30 * 65536) << "F_MakeColourRGB";
  EXPECT_NE(outcomes[6].typedResult, outcomes[6].builtinResult) << "two instances were made";
}

}  // namespace
