// Test fixture that starts the renderer on a software device and collects console lines.
#pragma once

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Starts the renderer anew for a test, gathers its messages and offers small helpers to draw and
// read back. Start empties the line list and installs the hooks before GR_D3D_Init, so start-up
// messages are caught; TearDown shuts down first and removes the hooks afterwards. The list is a
// function-local static, shared by the tests of one program.
struct GfxLog {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Capture(GRConsole, const char* text) { Lines().push_back(text); }
    // The prefix lets a test tell error traces from console lines.
    static void Trace(const char* text) { Lines().push_back(std::string("TRACE:") + text); }
    // Compares whole lines, so the text must include its newline where the renderer writes one.
    static bool Has(const std::string& s) {
        for (auto& l : Lines())
            if (l == s) return true;
        return false;
    }
};

struct GfxTest : ::testing::Test {
    int width = 16, height = 16;
    void SetUp() override { Start(GRDeviceKind::Software); }
    // Derived fixtures call this from their own SetUp with other arguments. It does not reset
    // hooks other than the two set here.
    void Start(GRDeviceKind kind, bool onDemand = false) {
        GfxLog::Lines().clear();
        g_GRWindow.log = GfxLog::Capture;
        g_GRWindow.errorTrace = GfxLog::Trace;
        g_GROptions = GROptions{};
        g_GROptions.device = kind;
        g_GROptions.texturesOnDemand = onDemand;
        g_Display = GRDisplay{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, 0));
    }
    void TearDown() override {
        GR_D3D_Shutdown();
        Batch_SetMethod(0);
        g_TextureGlobalScale = 1;
        g_GRWindow.log = nullptr;
        g_GRWindow.errorTrace = nullptr;
    }
    // Reads the current render target, which need not be the back buffer. There is no bounds
    // check.
    uint32_t Px(int x, int y) {
        zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
        return t->Pixels()[y * t->Width() + x];
    }
    uint64_t DeviceDraws() { return g_GfxDevice->Stats().drawCalls; }
};

// A 24-byte textured vertex.
struct QV {
    // Six 4-byte fields make the 24 bytes that DrawQuad passes as the vertex size; change both
    // together.
    float x, y, z;
    uint32_t c;
    float u, v;
};

// One textured quad through the batcher, as the 2D drawers write it.
inline void DrawQuad(DeviceTexture* tex, float x0, float y0, float x1, float y1, uint32_t c = 0xFFFFFFFFu) {
    // Six vertices form two triangles that share the diagonal from (x0, y0) to (x1, y1). They are
    // filled in after the allocation, so nothing may be flushed in between.
    auto* v = static_cast<QV*>(BatchAllocVerts(4, tex, 24, 6));
    v[0] = {x0, y0, 0, c, 0, 0};
    v[1] = {x1, y0, 0, c, 1, 0};
    v[2] = {x1, y1, 0, c, 1, 1};
    v[3] = {x1, y1, 0, c, 1, 1};
    v[4] = {x0, y1, 0, c, 0, 1};
    v[5] = {x0, y0, 0, c, 0, 0};
}
