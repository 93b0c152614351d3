// Compiled regular expressions in the assembled program: the collector's release frees them.
#include <gtest/gtest.h>

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_RegExp.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameRegExpTest : public GameRunTest {};

TEST_F(GameRegExpTest, ReleasingARegExpFreesItsPattern) {
  // The runner's installation (the fixture's set-up) gave the collector its regex release.
  ASSERT_EQ(g_CoreServices.regexFree, &JS_RegExp_Free);
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  RValue pattern = RValue_Unset();
  RValue::InitString(&pattern, "a(b)+");
  QbObjectBase* rx = JS_RegExp_From(&pattern);
  RValue_Clear(&pattern);
  ASSERT_NE(rx, nullptr);
  ASSERT_NE(rx->regexCompiled, nullptr);
  // The pattern and its study data go with the object's contents (the leak check sees any left).
  rx->FreeContents();
  EXPECT_EQ(rx->regexCompiled, nullptr);
  EXPECT_EQ(rx->regexStudy, nullptr);
}

}  // namespace
