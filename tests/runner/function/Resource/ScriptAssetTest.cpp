// script_execute with arguments, results and errors; the script queries; asset lookup by name.
#include "runner/assets/Font_Main.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Sound_Main.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

struct Seen {
  int32_t argc = -1;
  int32_t currentCount = -1;
  std::vector<double> numbers;
  std::string texts;
};
Seen& Last() {
  static Seen s;
  return s;
}

// Notes what it was given and answers with a new string.
void ScrRecord(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args) {
  Seen& s = Last();
  s = Seen{};
  s.argc = argc;
  s.currentCount = g_CurrentArgumentCount;
  for (int32_t i = 0; i < argc; ++i) {
    if (args[i]->Kind() == VALUE_STRING) s.texts += RValue_GetText(args[i]);
    else s.numbers.push_back(args[i]->real);
  }
  RValue::SetString(result, ("got " + std::to_string(argc)).c_str());
}

const char* PendingText() { return "In script scr_two:\nboom"; }

// Fails the way generated code does when errors are set to continue.
void ScrFail(CInstance*, CInstance*, RValue*, int32_t, RValue**) { ShowRuntimeError("boom"); }

class ScriptBuiltins : public ResourceTest {
 protected:
  zbb::Game MakeGame() override {
    zbb::Game g = fixture::MiniGame();
    zbb::Object twin;  // an object named like a sprite
    twin.name = "spr_rot";
    g.objects.push_back(twin);
    return g;
  }
  void BindCode(fixture::LinkedCode& c) override {
    c[size_t(game.CodeIndex("zbl_Script_scr_one"))].script = ScrRecord;
    c[size_t(game.CodeIndex("zbl_Script_scr_two"))].script = ScrFail;
  }
  void TearDown() override {
    g_AssetServices.scriptErrorText = savedText;
    ResourceTest::TearDown();
  }
  ScriptErrorText savedText = g_AssetServices.scriptErrorText;
};

TEST_F(ScriptBuiltins, PassesArgumentsAndReturnsTheResult) {
  int32_t one = Script_Find("scr_one");
  RValue r = Call("script_execute", {R(one), R(7), Str("ab"), R(-2)});
  EXPECT_EQ(Text(r), "got 3");
  EXPECT_EQ(Last().argc, 3);
  EXPECT_EQ(Last().currentCount, 3);
  EXPECT_EQ(Last().numbers, (std::vector<double>{7, -2}));
  EXPECT_EQ(Last().texts, "ab");
  // The caller's value alone owns the result; the argument string is back to its own references.
  ASSERT_EQ(r.Kind(), VALUE_STRING);
  EXPECT_EQ(r.str->refCount, 1);
  EXPECT_EQ(held[0].str->refCount, 1);  // the "ab" made by Str
  EXPECT_EQ(g_CurrentArgumentCount, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptBuiltins, AtMostFifteenArgumentsReachTheScript) {
  std::vector<RValue> args = {R(Script_Find("scr_one"))};
  for (int i = 1; i <= 19; ++i) args.push_back(R(i));
  Call("script_execute", args);
  EXPECT_EQ(Last().argc, 15);
  EXPECT_EQ(Last().currentCount, 15);
  ASSERT_EQ(Last().numbers.size(), 15u);
  EXPECT_EQ(Last().numbers.front(), 1);
  EXPECT_EQ(Last().numbers.back(), 15);
}

TEST_F(ScriptBuiltins, MissingScriptsAndErrorsInsideTheScript) {
  RValue r = Call("script_execute", {R(-1), R(3)});
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);  // left as the caller prepared it
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Trying to execute non-existing script.");
  Errors().clear();
  g_AssetServices.scriptErrorText.get = PendingText;
  Call("script_execute", {R(Script_Find("scr_two"))});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"RUNTIME:boom", "In script scr_two:\nboom"}));
}

TEST_F(ScriptBuiltins, ScriptQueries) {
  int32_t two = Script_Find("scr_two");
  EXPECT_EQ(Real("script_exists", {R(two)}), 1);
  EXPECT_EQ(Real("script_exists", {R(two + 1)}), 0);
  EXPECT_EQ(Text(Call("script_get_name", {R(two)})), "scr_two");
  EXPECT_EQ(Text(Call("script_get_name", {R(-4)})), "<undefined>");
  EXPECT_EQ(Text(Call("script_get_text", {R(-4)})), "");
}

TEST_F(ScriptBuiltins, AssetsFoundByName) {
  Code_Constant_AddReal("only_a_constant", 42);
  Code_Constant_AddReal("spr_block", 77);  // a constant named like a sprite: the sprite wins
  // Sounds are found in the sound table the start-up fills from the data's records.
  std::vector<AudioSoundEntry> sounds(1);
  sounds[0].present = true;
  sounds[0].assetName = "snd_jump";
  Sound_Init(sounds);
  int32_t font = Font_AddSprite(Sprite_Find("spr_block"), 32, true, 1);
  ASSERT_GE(font, 0);
  std::string fontName = Font_Name(font);
  struct Case {
    std::string name;
    double index, type;
  };
  const Case cases[] = {
      {"spr_block", 0, 1},   {"obj_grand", 2, 0},    {"snd_jump", 0, 2},  {"bg_sky", 0, 4},
      {"pth_square", 0, 5},  {"tl_back", 1, 8},      {"scr_two", 1, 6},   {"rm_title", 1, 3},
      {fontName, double(font), 7},
      {"spr_rot", 1, 0},  // sprite index first, but the object kind first
      {"only_a_constant", 42, -1},
      {"nothing_named_so", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real("asset_get_index", {Str(c.name.c_str())}), c.index) << c.name;
    EXPECT_EQ(Real("asset_get_type", {Str(c.name.c_str())}), c.type) << c.name;
  }
  Sound_Shutdown();
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace restest
