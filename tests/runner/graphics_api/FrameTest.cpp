// The device and the frame: start-up, clears, present, screen reads, resets and the null device.
#include "GfxFixture.h"

#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/TBitmap.h"

#include <memory>

using namespace zb::gfx;

using Frame = GfxTest;

// Drives the renderer through its globals (device, options, display record and window hooks) and
// checks the outcome from pixels, counters and log lines. The fixture has already run GR_D3D_Init
// at 16 by 16 when a test body starts. Drawing goes between GR_D3D_StartFrame and GR_D3D_EndFrame,
// and the resets are tried both outside and inside a frame. Hooks set here often refer to a test's
// local variables, and the fixture takes down just the log and errorTrace hooks, so a test that
// sets others has to clear them itself.
TEST_F(Frame, StartUpMakesTheWhiteTextureAndStates) {
    ASSERT_NE(g_WhiteTexture, nullptr);
    EXPECT_EQ(g_WhiteTexture->texture->Pixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_SRCBLEND), BLEND_SRCALPHA);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_LIGHTING), 0u);
    EXPECT_EQ(g_GfxDevice->GetSamplerState(0, SS_MAGFILTER), FILTER_POINT);
    EXPECT_TRUE(GfxLog::Has("Graphics initialisation end...\n"));
    EXPECT_EQ(g_Display.screenW, 16);
}

TEST_F(Frame, TheDeviceDrawsWithTheThreadCountOfTheOptions) {
    EXPECT_GE(g_GfxDevice->ThreadCount(), 1);  // 0 asks for one per hardware thread
    // The option is changed while no device exists; the device made by the next GR_D3D_Init then
    // reports 3 threads.
    GR_D3D_Shutdown();
    g_GROptions.drawThreads = 3;
    ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, 0));
    EXPECT_EQ(g_GfxDevice->ThreadCount(), 3);
}

TEST_F(Frame, ClearsOnlyInsideAFrameAndPresentShowsTheFrame) {
    GR_D3D_Clear(0x0000FF, 1.0f, 0, 1);
    EXPECT_EQ(Px(0, 0), 0u);  // outside a frame: nothing
    int shown = 0;
    // Captures a local by reference, so the hook must be removed before the test returns.
    g_GRWindow.present = [&](const FrameView& f) {
        ++shown;
        EXPECT_EQ(f.width, 16);
    };
    ASSERT_TRUE(GR_D3D_StartFrame());
    // Script colours hold red in the low byte, so 0xFF0000FF arrives in the frame as 0xFFFF0000.
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);  // script red, opaque
    DrawQuad(g_WhiteTexture, 4, 4, 8, 8, 0xFF00FF00u);
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(shown, 1);
    FrameView f = GR_D3D_PresentedFrame();
    ASSERT_NE(f.pixels, nullptr);
    EXPECT_EQ(f.pixels[0], 0xFFFF0000u);
    // Index 5 * 16 + 5 is column 5 of row 5, inside the quad that spans 4 to 8 on both axes. Pixel
    // 0 above lies outside it and keeps the clear colour.
    EXPECT_EQ(f.pixels[5 * 16 + 5], 0xFF00FF00u);
    EXPECT_EQ(g_GRFrameStats.drawCalls, 1u);
    g_GRWindow.present = nullptr;
}

TEST_F(Frame, ScreenReadsAreLimitedToTheViewArea) {
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    DrawQuad(g_WhiteTexture, 0, 0, 1, 1, 0xFF112233u);
    // DrawQuad leaves its vertices in the batch; the flush puts them into the target before the
    // pixel is read.
    BatchFlush();
    // The vertex colour is in device order, 0xFF112233, and GR_D3D_GetPixel returns script order,
    // so the red and blue bytes change places.
    EXPECT_EQ(GR_D3D_GetPixel(0, 0), 0x332211u | 0xFF000000u);
    // The view area is (-1, -1) to (16, 16): 17 wide.
    std::unique_ptr<TBitmap> b(GR_D3D_GrabScreenRect(0, 0, 100, 4));
    ASSERT_NE(b, nullptr);
    // The request runs from 0 to 100 but is cut at the right edge, 16, which leaves 16 columns.
    EXPECT_EQ(b->GetWidth(), 16);
    EXPECT_EQ(b->GetHeight(), 4);
    uint8_t* row = nullptr;
    int stride = 0;
    b->Lock(0, &row, &stride);
    // The first byte of a row is the blue one, 0x33 of 0xFF112233.
    EXPECT_EQ(row[0], 0x33);
    // Column 40 lies past the right edge of the view area, so nothing is left to grab and no
    // bitmap is made.
    EXPECT_EQ(GR_D3D_GrabScreenRect(40, 0, 4, 4), nullptr);
    GR_D3D_EndFrame(false);
}

TEST_F(Frame, ManualClearsDrawAndRestoreStates) {
    g_Display.manualClears = true;
    ASSERT_TRUE(GR_D3D_StartFrame());
    // Mode 1 sets state 7 to 2, a value that differs from the usual 6, so the check after the
    // clear can tell whether the state came back.
    GR_SetBlendMode(1);
    float before[16];
    GR_D3D_GetTransform(kSlotProjection, before);
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 3);
    // Opposite corners are read to show that the drawn clear covers the whole target.
    EXPECT_EQ(Px(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(15, 15), 0xFF00FF00u);
    EXPECT_EQ(g_States.GetRenderState(7), 2u);
    EXPECT_EQ(g_States.GetRenderState(12), 1u);
    // The saved projection already contains the half-pixel shift. Putting it back with the shift
    // still switched on would add it a second time and change elements 12 and 13, hence the
    // element by element comparison and the check that halfPixel is on again.
    float after[16];
    GR_D3D_GetTransform(kSlotProjection, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
    EXPECT_TRUE(g_Transform.halfPixel);
    GR_D3D_EndFrame(false);
    g_Display.manualClears = false;
}

TEST_F(Frame, ResetAppliesPendingSizeAndFullScreenSwitch) {
    g_GRWindow.desktopSize = [](int* w, int* h) {
        *w = 64;
        *h = 48;
    };
    g_Display.pendingW = 32;
    g_Display.pendingH = 24;
    // The reset takes the pending size and sets it back to -1, so a later reset does not apply it
    // again.
    ASSERT_TRUE(GR_D3D_ResetAfterDisplayChange());
    EXPECT_EQ(g_GfxDevice->BackBufferWidth(), 32);
    EXPECT_EQ(g_Display.pendingW, -1);
    EXPECT_EQ(g_Display.screenW, 32);
    // The switch is just recorded here: a countdown of 1 and the windowed width to return to. The
    // back buffer changes at the following reset, which takes 64 from the desktopSize hook.
    GR_Window_SetFullscreen(true);
    EXPECT_EQ(g_Display.displayChangeCountdown, 1);
    EXPECT_EQ(g_Display.returnW, 32);
    ASSERT_TRUE(GR_D3D_ResetAfterDisplayChange());
    EXPECT_EQ(g_GfxDevice->BackBufferWidth(), 64);
    EXPECT_TRUE(g_Display.fullscreenNow);
    // Leaving full screen with a frame open ends it, resets and reopens it.
    ASSERT_TRUE(GR_D3D_StartFrame());
    EXPECT_TRUE(GR_D3D_LeaveFullscreen());
    EXPECT_EQ(g_Display.inFrame, 1);
    EXPECT_EQ(g_GfxDevice->BackBufferWidth(), 32);
    GR_D3D_EndFrame(false);
    g_GRWindow = GRWindowHooks{};
}

TEST_F(Frame, MultisampleLevels) {
    GR_D3D_SetMultisample(8);
    EXPECT_EQ(g_Display.requestedMultisample, 8);
    // 3 is not an accepted level and is stored as 0, replacing the 8 requested before.
    GR_D3D_SetMultisample(3);
    EXPECT_EQ(g_Display.requestedMultisample, 0);
    GR_D3D_SetMultisample(4);
    ASSERT_TRUE(GR_D3D_Reset());
    EXPECT_EQ(g_Display.requestedMultisample, 0);  // not offered: dropped at the reset
}

// A reset the device refuses (a zero size) is tried twice more, each step on the output console, then reported.
TEST_F(Frame, AFailedResetTriesAgainThenGivesUp) {
    // Static, so the hook can reach it without a capture; it is cleared first because it outlives
    // one run of the test.
    static std::vector<std::pair<GRConsole, std::string>> lines;
    lines.clear();
    // Takes the place of GfxLog::Capture, which drops the console argument that this test has to
    // compare.
    g_GRWindow.log = [](GRConsole console, const char* text) { lines.emplace_back(console, text); };
    g_GROptions.manualVsync = true;
    g_Display.pendingW = g_Display.pendingH = 0;
    EXPECT_FALSE(GR_D3D_Reset());
    const std::vector<std::pair<GRConsole, std::string>> expected = {
        {GRConsole::Output, "Reset() Failed: 8876086C\n"},
        {GRConsole::Output, "Change SWAP+Multisample type effect, try Reset() again\n"}};
    EXPECT_EQ(lines, expected);
    // Giving up also leaves manual sync switched off.
    EXPECT_FALSE(g_GROptions.manualVsync);
    g_GRWindow = GRWindowHooks{};
    g_Display.pendingW = g_Display.pendingH = -1;
}

TEST_F(Frame, ManualSyncNeedsDesktopComposition) {
    GR_D3D_Shutdown();
    g_GROptions.manualVsync = true;
    g_GROptions.desktopComposition = false;
    // Starts from a fresh display record, so vsync below is the result of this device creation and
    // not of the fixture's.
    g_Display = GRDisplay{};
    ASSERT_TRUE(GR_D3D_CreateDevice(nullptr, 8, 8, 2));
    EXPECT_FALSE(g_GROptions.manualVsync);
    EXPECT_TRUE(g_Display.vsync);
}

TEST_F(Frame, ManualSyncPacesFramesWithTheClock) {
    // A simulated clock: sleeping moves it forward by the time asked for, so the test takes no
    // real time and the sums are exact.
    int64_t now = 1000000, slept = 0;
    g_GRWindow.timeMicros = [&] { return now; };
    g_GRWindow.sleepMicros = [&](int64_t us) {
        slept += us;
        now += us;
    };
    g_GROptions.manualVsync = true;
    g_Display.vsync = true;
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_EndFrame(true);  // first frame: sets the last present time
    // No work time has passed yet, so the sleep is the 16,666 us frame less 0.9 of it (15,000),
    // which is 1,666.
    EXPECT_EQ(slept, 16666 - 15000);
    slept = 0;
    now += 1000;  // 1 ms of work
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_EndFrame(true);
    // Frame time 16,666 us: sleep 16,666 - 0.9 * 16,666.666 - 1,000 + correction (0).
    EXPECT_EQ(slept, 666);
    // The new correction is the frame time less the 1,000 us of work, 15,666. It was stored after
    // the 666 us sleep had been worked out with the old value.
    EXPECT_EQ(g_Display.correction, 16666 - 1000);
    // The clock hooks refer to now and slept, which end with this test.
    g_GRWindow = GRWindowHooks{};
}

struct NullFrame : GfxTest {
    // Replaces the fixture's start, so the software device is not created first.
    void SetUp() override { Start(GRDeviceKind::Null); }
};

TEST_F(NullFrame, TheNullDeviceRunsFramesWithoutPixels) {
    EXPECT_TRUE(g_GfxDevice->IsNull());
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 1);
    DrawQuad(g_WhiteTexture, 0, 0, 4, 4);
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    // The quad still passes through the batch and is counted, although no pixel is written.
    EXPECT_EQ(g_GRFrameStats.drawCalls, 1u);
    // The presented frame has memory of the full size, and it stays 0 in spite of the white clear.
    EXPECT_EQ(GR_D3D_PresentedFrame().pixels[0], 0u);
    EXPECT_EQ(GR_D3D_PresentedFrame().width, 16);
}
