// Game data built and embedded at build time, with its generated link tables, loads through the link record.
#include <gtest/gtest.h>

#include "runner/assets/Link_Tables.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"

extern "C" const uint8_t zb_fixture_data[];
extern "C" const uint32_t zb_fixture_data_size;
extern const LinkCodeEntry g_LinkCodes[];

// One of the generated code entries exists; the others stay null.
void zbl_Object_obj_player_Step_0(CInstance*, CInstance*) {}

namespace {

TEST(EmbeddedData, LoadsThroughTheGeneratedLinkRecord) {
  Function_Add("show_debug_message", nullptr, 1, 0);
  LinkRecord code{};
  Link_FillRecord(&g_LoaderLink, &code);
  g_LoaderLinkPresent = true;
  EXPECT_EQ(code.codeCount, 10);
  EXPECT_STREQ(code.codes[2].name, "zbl_Object_obj_player_Step_0");
  EXPECT_NE(code.codes[2].function, nullptr);
  EXPECT_EQ(code.codes[1].function, nullptr);
  ASSERT_GT(zb_fixture_data_size, 100u);
  GameData_SetSource(zb_fixture_data, zb_fixture_data_size, "embedded");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_EQ(Object_Find("obj_player"), 1);
  EXPECT_EQ(Object_Data(1)->GetEvent(3, 0)->codeIndex, 2);
  // Functions resolve (the script first) and variables get their ids.
  EXPECT_EQ(g_LinkFunctions[0]->index, 100000);
  int32_t builtin = -1;
  ASSERT_TRUE(Function_Find("show_debug_message", &builtin));
  EXPECT_EQ(*code.functions[1].index, builtin);
  EXPECT_EQ(g_LinkVariables[0]->id, 100000);
  EXPECT_EQ(g_LinkVariables[3], g_LinkVariables[0]);  // "score" listed twice shares its pair
  // The embedded bytes stay as built: the loader works on its own copy.
  EXPECT_FALSE(Wad_ContainsPointer(zb_fixture_data));
  g_LoaderLinkPresent = false;
  UnloadGameData();
}

}  // namespace
