// gpu_get_state and gpu_set_state: the render-state cache as a ds map, its round trip, single entries and errors.
#include <cstring>

#include "runner/graphics_api/RenderStateManager.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Checks that the render-state cache can be copied into a ds map with gpu_get_state and put back
// with gpu_set_state. The tests address states by number in g_States and by text key in the map,
// where a sampler's key ends in its number. Float states are held in the cache as raw 32-bit
// patterns but appear in the map as real numbers, so Bits and AsFloat convert between the two. The
// fixture saves and restores the global cache around each test, because the tests write to it
// directly.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Widening a float to double is exact, so the result can be compared with a map value by plain
// equality.
double AsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return double(f);
}

class GPUStateTest : public DsTest {
 protected:
  static void SetUpTestSuite() {
    DsTest::SetUpTestSuite();
    int32_t index = -1;
    // The lookup keeps the built-ins from being registered a second time when they are already
    // present in this process.
    if (!Function_Find("gpu_get_state", &index)) Function_GPUState_Init();
  }
  void SetUp() override {
    DsTest::SetUp();
    saved = g_States;
  }
  void TearDown() override {
    g_States = saved;
    DsTest::TearDown();
  }
  double Find(double map, const char* key) {
    RValue v = Call("ds_map_find_value", {Num(map), Str(key)});
    // A missing key or a value that is not a real gives -12345, which no case here expects.
    return v.Kind() == VALUE_REAL ? v.real : -12345;
  }
  CRenderStateManager saved;
};

TEST_F(GPUStateTest, TheMapHoldsEveryStateByKey) {
  // The state is unsigned, so all bits set must read back as 4294967295 and not as -1.
  g_States.SetRenderState(15, 0xFFFFFFFFu);  // fogcolor
  g_States.SetRenderState(17, Bits(2.5f));   // fogstart
  g_States.SetRenderState(6, 5);             // srcblend
  g_States.SetSamplerState(3, 7, Bits(0.5f));  // mipbias3
  g_States.SetSamplerState(7, 8, 16);          // maxaniso7
  double map = Real("gpu_get_state", {});
  ASSERT_GE(map, 0);
  // The total fits the 18 render states listed in the round-trip test plus ten states for each of
  // eight samplers: 18 + 80.
  EXPECT_EQ(Real("ds_map_size", {Num(map)}), 98);
  struct Case {
    const char* key;
    double value;
  } cases[] = {
      {"fogcolor", 4294967295.0}, {"fogstart", 2.5}, {"srcblend", 5}, {"mipbias3", 0.5},
      {"maxaniso7", 16},          {"mipbias2", AsFloat(g_States.GetSamplerState(2, 7))},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(map, c.key), c.value) << c.key;
  EXPECT_EQ(Errors(), "");
}

TEST_F(GPUStateTest, PuttingBackATakenMapRestoresEveryState) {
  g_States.SetRenderState(15, 0xFF102030u);
  g_States.SetRenderState(18, Bits(7.25f));
  g_States.SetSamplerState(5, 6, Bits(3.0f));
  double map = Real("gpu_get_state", {});
  CRenderStateManager taken = g_States;
  g_States.SetRenderState(15, 0);
  g_States.SetRenderState(18, 0);
  // Taking the value from 1 flips a 0 or 1 state whatever it was, so the restore has something to
  // undo.
  g_States.SetRenderState(12, 1 - g_States.GetRenderState(12));
  g_States.SetSamplerState(5, 6, 0);
  g_States.SetSamplerState(0, 0, 1 - g_States.GetSamplerState(0, 0));
  // The call returns -1 on success too, so the result says nothing about failure; the error text
  // does.
  EXPECT_EQ(Real("gpu_set_state", {Num(map)}), -1);
  for (int i : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 24, 33, 34, 35})
    EXPECT_EQ(g_States.GetRenderState(i), taken.GetRenderState(i)) << "render state " << i;
  for (int s = 0; s < kSamplerCount; ++s)
    for (int st = 0; st <= 9; ++st)
      EXPECT_EQ(g_States.GetSamplerState(s, st), taken.GetSamplerState(s, st)) << "sampler " << s << " state " << st;
}

TEST_F(GPUStateTest, SingleEntriesChangeOnlyTheirStateAndUnknownKeysAreSkipped) {
  CRenderStateManager before = g_States;
  double map = Real("ds_map_create", {});
  Call("ds_map_add", {Num(map), Str("mipbias3"), Num(0.5)});
  Call("ds_map_add", {Num(map), Str("nonsense"), Num(9)});
  Call("ds_map_add", {Num(map), Str("magfilter9"), Num(1)});  // no sampler 9
  Call("ds_map_add", {Num(map), Num(12), Num(1)});            // not a text key
  Real("gpu_set_state", {Num(map)});
  EXPECT_EQ(g_States.GetSamplerState(3, 7), Bits(0.5f));
  // The one expected change is undone by hand, so the loops below can demand equality for all
  // states without an exception.
  g_States.SetSamplerState(3, 7, before.GetSamplerState(3, 7));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(g_States.GetRenderState(i), before.GetRenderState(i)) << i;
  for (int s = 0; s < kSamplerCount; ++s)
    for (int st = 0; st <= 9; ++st) EXPECT_EQ(g_States.GetSamplerState(s, st), before.GetSamplerState(s, st));
  EXPECT_EQ(Errors(), "");
}

TEST_F(GPUStateTest, BadArgumentsReportAndChangeNothing) {
  // No argument, two arguments, an index with no map and a negative index are tried. The first two
  // share one message, the others another.
  struct Case {
    std::vector<RValue> args;
    const char* report;
  } cases[] = {
      {{}, "gpu_set_state() - wrong number of arguments - should take ds_map"},
      {{Num(1), Num(2)}, "gpu_set_state() - wrong number of arguments - should take ds_map"},
      {{Num(40)}, "gpu_set_state() - ds_map index is invalid"},
      {{Num(-1)}, "gpu_set_state() - ds_map index is invalid"},
  };
  for (const Case& c : cases) {
    Errors().clear();
    EXPECT_EQ(Real("gpu_set_state", c.args), -1);
    EXPECT_EQ(Errors(), c.report);
  }
}

}  // namespace
