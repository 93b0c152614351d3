// GPU state setters, getters and the state stack, read back from the render-state cache.
#include "DrawFixture.h"

#include "runner/core/Code/Console.h"

#include <cstdarg>
#include <cstdio>
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

using CaptureConsole = consoletest::ConsoleCapture;

// Calls the GPU state built-ins by name and checks them in two ways: through the matching getters
// and directly in the render-state cache. SetUp registers the GPU family after the drawing
// built-ins and swaps in a console that captures text, since some refusals go there and others to
// the report list. Get and Array carry array values out of and into the calls.
struct GpuState : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        static bool registered = false;
        if (!registered) {
            Call("draw_set_alpha", {R(1)});  // registers the drawing families first
            Function_GPU_Init();
            registered = true;
        }
        saved = g_DebugConsole;
        g_DebugConsole = &console;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it must be put back before the fixture
        // is destroyed.
        g_DebugConsole = saved;
        DrawTest::TearDown();
    }
    // A result that is not an array gives an empty vector, so the comparison fails cleanly. The
    // numbers are copied out before the value is cleared.
    std::vector<double> Get(const char* name, std::vector<RValue> args = {}) {
        RValue v = Call(name, std::move(args));
        std::vector<double> out;
        if (v.Kind() == VALUE_ARRAY && v.arr && v.arr->rowCount > 0)
            for (int i = 0; i < v.arr->rows[0].length; ++i) out.push_back(v.arr->rows[0].items[i].real);
        RValue_Clear(&v);
        return out;
    }
    // The caller owns the array and clears it once the last call that uses it has returned.
    RValue Array(std::vector<double> values) {
        RValue r = RValue_Undefined();
        grb::CreateArrayOfReals(r, int(values.size()), values.data());
        return r;
    }
    CaptureConsole console;
    tagIConsole* saved = nullptr;
};

TEST_F(GpuState, BlendModesNameOnlyMatchingPairs) {
    // Each row gives the mode set, the mode read back and the factor pair stored. The getter works
    // back from the pair: mode 7 stores 5 and 6, the same as mode 0, and so reads back as 0.
    struct { int mode; double want; uint32_t src, dest; } cases[] = {
        {1, 1, 5, 2}, {2, 2, 5, 4}, {3, 3, 1, 4}, {7, 0, 5, 6}, {0, 0, 5, 6},
    };
    for (auto& c : cases) {
        Call("gpu_set_blendmode", {R(c.mode)});
        EXPECT_EQ(g_States.GetRenderState(6), c.src) << c.mode;
        EXPECT_EQ(g_States.GetRenderState(7), c.dest) << c.mode;
        EXPECT_EQ(Call("gpu_get_blendmode", {}).real, c.want) << c.mode;
    }
    Call("gpu_set_blendmode_ext_sepalpha", {R(5), R(6), R(2), R(2)});
    // The colour pair 5, 6 alone would name mode 0, but the separate alpha pair 2, 2 rules that
    // out, so the answer is -1.
    EXPECT_EQ(Call("gpu_get_blendmode", {}).real, -1.0);
    EXPECT_EQ(Get("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 2, 2}));
    EXPECT_EQ(g_States.GetRenderState(33), 1u);
    // The setter also takes its two factors as one array. State 33 then drops from 1 to 0, so the
    // separate alpha pair is no longer in force.
    RValue pair = Array({2, 3});
    Call("gpu_set_blendmode_ext", {pair});
    RValue_Clear(&pair);
    EXPECT_EQ(Get("gpu_get_blendmode_ext"), (std::vector<double>{2, 3}));
    EXPECT_EQ(g_States.GetRenderState(33), 0u);
}

TEST_F(GpuState, FogAndColourWrite) {
    Call("gpu_set_fog", {R(1), R(255), R(0), R(100)});
    // Colour 255 has red in its low byte. It is stored with red moved up and full alpha, as
    // 0xFFFF0000, which is 4294901760.
    EXPECT_EQ(Get("gpu_get_fog"), (std::vector<double>{1, 4294901760.0, 0, 100}));
    Call("gpu_set_fog", {R(0), R(65280), R(10), R(20)});  // off: colour and range stay
    EXPECT_EQ(Get("gpu_get_fog"), (std::vector<double>{0, 4294901760.0, 0, 100}));
    RValue four = Array({1, 0, 1, 0});
    Call("gpu_set_colourwriteenable", {four});
    RValue_Clear(&four);
    // Each element is one bit, the first being the lowest: 1, 0, 1, 0 gives 1 + 4 = 5.
    EXPECT_EQ(g_States.GetRenderState(24), 5u);
    EXPECT_EQ(Get("gpu_get_colourwriteenable"), (std::vector<double>{1, 0, 1, 0}));
}

TEST_F(GpuState, BadArgumentsReportAndChangeNothing) {
    // A known mode is set first, so the check after the loop can show that the refused calls left
    // it alone.
    Call("gpu_set_blendmode", {R(0)});
    RValue three = Array({1, 2, 3});
    // A single argument is taken as the array form, so a lone number gets the array message. The
    // text must match exactly, and the name in it can differ from the one called:
    // gpu_set_colorwriteenable reports as gpu_set_colourwriteenable.
    struct { const char* name; std::vector<RValue> args; const char* text; } cases[] = {
        {"gpu_set_fog", {R(1), R(2)}, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_fog", {three}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {R(1)}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", {R(1), R(2), R(3)}, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", {three}, "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colorwriteenable", {R(1)}, "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_zwriteenable", {}, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_get_blendmode", {R(1)}, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_tex_max_mip_ext", {}, "gpu_get_texmaxmip_ext() - should take stage index"},
    };
    for (auto& c : cases) {
        Reports::Lines().clear();
        RValue r = Call(c.name, c.args);
        EXPECT_TRUE(Reports::Has(c.text)) << c.name << ": " << c.text;
        RValue_Clear(&r);
    }
    // Several rows share this array, so it is cleared only after the loop.
    RValue_Clear(&three);
    EXPECT_EQ(Call("gpu_get_blendmode", {}).real, 0.0);
    EXPECT_EQ(g_States.GetRenderState(13), 0u);
}

TEST_F(GpuState, SamplerStatesPerStage) {
    Call("gpu_set_tex_max_aniso", {R(4)});
    Call("gpu_set_tex_max_aniso", {R(17)});
    // The whole captured text is compared, so this also shows that the accepted value 4 wrote
    // nothing. The refused 17 leaves 4 in place.
    EXPECT_EQ(console.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16");
    EXPECT_EQ(Call("gpu_get_tex_max_aniso", {}).real, 4.0);
    console.text.clear();
    Reports::Lines().clear();
    Call("gpu_set_tex_filter", {R(0)});
    // Stages run from 0 to 7. Unlike a bad anisotropy value, a stage of 8 or -1 is ignored without
    // a message, and the loop below checks that no valid stage was changed instead.
    Call("gpu_set_tex_filter_ext", {R(8), R(1)});
    Call("gpu_set_tex_filter_ext", {R(-1), R(1)});
    EXPECT_TRUE(console.text.empty());
    EXPECT_TRUE(Reports::Lines().empty());
    for (int s = 0; s < 8; ++s) EXPECT_EQ(Call("gpu_get_tex_filter_ext", {R(s)}).real, 0.0) << s;
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {R(8)}).real, -1.0);  // stage out of range keeps the preset
    Call("gpu_set_tex_mip_bias_ext", {R(3), R(0.5)});
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {R(3)}).real, 0.5);
    // Stage 2 still reads 0, so the bias went to stage 3 alone.
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {R(2)}).real, 0.0);
    struct { double repeat, want; } repeats[] = {{0, 0}, {1, 1}};
    for (auto& c : repeats) {
        Call("gpu_set_texrepeat", {R(c.repeat)});
        EXPECT_EQ(Call("gpu_get_texrepeat", {}).real, c.want);
    }
}

TEST_F(GpuState, PushAndPopRestoreStates) {
    Call("gpu_set_cullmode", {R(2)});
    Call("gpu_set_alphatestref", {R(40)});
    Call("gpu_push_state", {});
    Call("gpu_set_cullmode", {R(0)});
    Call("gpu_set_alphatestref", {R(200)});
    // Reading 200 before the pop proves that the change took effect, so the 40 read afterwards
    // must have been restored.
    EXPECT_EQ(Call("gpu_get_alphatestref", {}).real, 200.0);
    Call("gpu_pop_state", {});
    EXPECT_EQ(Call("gpu_get_cullmode", {}).real, 2.0);
    EXPECT_EQ(Call("gpu_get_alphatestref", {}).real, 40.0);
}

}  // namespace
