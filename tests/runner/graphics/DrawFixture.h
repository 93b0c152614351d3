// Test fixture: a 32 x 32 software device cleared to opaque black, with error reports collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

// Gives the graphics tests a small software device and turns error reports into strings they can
// compare. SetUp points the global hooks at Reports, starts the device and opens a frame cleared
// to opaque black; TearDown releases textures and surfaces, shuts the device down and takes the
// hooks off. The pixel readers flush the batch before they look, so queued drawing counts.
// Built-ins are run through Call, which finds them by name.
struct Reports {
    // The list is a function-level static because the hooks are plain function pointers with no
    // fixture to write to. It outlives each test, so SetUp clears it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Trace(const char* text, int) { Lines().push_back(text); }
    static void Runtime(const char* text) { Lines().push_back(std::string("FATAL:") + text); }
    static void GfxTrace(const char* text) { Lines().push_back(text); }
    static void Log(GRConsole, const char* text) { Lines().push_back(std::string("LOG:") + text); }
    // The whole line must match, prefix included: a text sent through Log is found as "LOG:" plus
    // that text, not as the bare text.
    static bool Has(const std::string& s) {
        for (auto& l : Lines())
            if (l == s) return true;
        return false;
    }
};

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRedARGB = 0xFFFF0000u;
constexpr uint32_t kBlueARGB = 0xFF0000FFu;

struct DrawTest : ::testing::Test {
    static constexpr int kSize = 32;
    ShowErrorTraceFn savedTrace = nullptr;

    void SetUp() override {
        Reports::Lines().clear();
        savedTrace = g_CoreServices.showErrorTrace;
        // The hooks go in before the device starts, so its start-up lines land in the list too. A
        // test that compares the whole list has to clear it first.
        g_CoreServices.showErrorTrace = Reports::Trace;
        g_CoreServices.runtimeErrorHook = Reports::Runtime;
        g_GRWindow.errorTrace = Reports::GfxTrace;
        g_GRWindow.log = Reports::Log;
        g_GROptions = GROptions{};
        g_Display = GRDisplay{};
        // A failed ASSERT returns from this SetUp alone; a derived SetUp that called it carries
        // on.
        ASSERT_TRUE(GR_D3D_Init(nullptr, kSize, kSize, 0));
        GR_Texture_ClearTable();
        Graphics_InitDefaults();
        GR_Draw_SetAlpha(1.0f);
        GR_Draw_SetColour(0);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    }
    void TearDown() override {
        Shader_Clear();
        // Surfaces and textures are let go while the device still exists. The hooks come off after
        // the shutdown, so reports made on the way down still reach the list.
        GR_Surface_UnwindStack();
        GR_Texture_FreeAll();
        Sprite_FreeTable();
        GR_D3D_EndFrame(false);
        GR_D3D_Shutdown();
        g_TextureGlobalScale = 1;
        g_CornerIdMode = false;
        g_CoreServices.showErrorTrace = savedTrace;
        g_CoreServices.runtimeErrorHook = nullptr;
        g_GRWindow.errorTrace = nullptr;
        g_GRWindow.log = nullptr;
    }
    // A pixel of the current device target after the pending batch is drawn.
    uint32_t Px(int x, int y) {
        BatchFlush();
        // The target may be a surface of another size, so the row step is its own width: at width
        // 32, pixel (3, 2) is element 67.
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        return t->Pixels()[y * t->Width() + x];
    }
    uint32_t BackPx(int x, int y) {
        BatchFlush();
        zb::gfx::Texture* t = g_GfxDevice->BackBuffer();
        return t->Pixels()[y * t->Width() + x];
    }
    // The lit rectangle of pixels equal to `colour` must be exactly [x0, x1] x [y0, y1].
    void ExpectRect(uint32_t colour, int x0, int y0, int x1, int y1) {
        BatchFlush();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                uint32_t p = Px(x, y);
                if (in) {
                    EXPECT_EQ(p, colour) << "inside at " << x << "," << y;
                } else {
                    // Outside the rectangle a pixel merely has to differ from the colour, so other
                    // drawing may be present.
                    EXPECT_NE(p, colour) << "outside at " << x << "," << y;
                }
            }
    }
    uint64_t Primitives() {
        BatchFlush();
        return g_GfxDevice->Stats().primitives;
    }
    // Calls a registered built-in by name.
    RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        static bool registered = false;
        // The flag is static, so registration happens once per process and not once per fixture.
        if (!registered) {
            Function_Graphics_Init();
            registered = true;
        }
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        // The result starts undefined, so a routine that never writes it can be told from one that
        // answers 0. An unknown name fails the EXPECT and returns here instead of calling through
        // a negative index.
        RValue result = RValue_Undefined();
        if (index < 0) return result;
        Function_GetRoutine(index)(result, self, self, int32_t(args.size()), args.data());
        return result;
    }
};

inline RValue R(double d) { return RValue_Real(d); }

// A texture page of w x h opaque pixels given per column band.
inline int32_t MakePage(int w, int h, uint32_t (*colourAt)(int x, int y)) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = colourAt(x, y);
    return GR_Texture_Create(w, h, reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4);
}
