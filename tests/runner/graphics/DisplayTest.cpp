// Display, window and screen-saving built-ins against a fake window.
#include "DrawFixture.h"

#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics_api/ImageDecoders.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The fake window: a 640 x 480 client at (100, 50), pointer at (7, 9) in the client.
struct FakeWindow {
    // The service lambdas in Install() capture nothing, so they reach the recorded state through
    // this one shared instance, which SetUp() resets by assignment.
    static FakeWindow& Get() {
        static FakeWindow w;
        return w;
    }
    std::string caption;
    int sizeCalls = 0, lastW = 0, lastH = 0;
    bool focus = false;
    // -1 means that setMouse has not been called since the reset; the focus check relies on it.
    int mouseSetX = -1, mouseSetY = -1;
    // Handed back unchanged by the visibleRects service, whatever area is asked for.
    std::vector<double> rects;
};

// Puts the whole fake service table in place. SetUp() leaves the table empty, so a test is
// headless until it calls this, and can check both states in turn.
void Install() {
    GRWindowServices s;
    s.setCaption = [](const char* t) { FakeWindow::Get().caption = t; };
    s.getCaption = [] { return FakeWindow::Get().caption; };
    s.clientWidth = [] { return 640; };
    s.clientHeight = [] { return 480; };
    s.windowX = [] { return 100; };
    s.windowY = [] { return 50; };
    s.setSize = [](int w, int h) {
        FakeWindow& f = FakeWindow::Get();
        ++f.sizeCalls, f.lastW = w, f.lastH = h;
    };
    s.hasFocus = [] { return FakeWindow::Get().focus; };
    s.mouseX = [] { return 7; };
    s.mouseY = [] { return 9; };
    s.setMouse = [](int x, int y) { FakeWindow::Get().mouseSetX = x, FakeWindow::Get().mouseSetY = y; };
    s.visibleRects = [](int, int, int, int) { return FakeWindow::Get().rects; };
    g_GRServices.window = s;
}

// Saves and restores the global window hooks and empties the service table around each test, since
// tests replace both freely.
struct DisplayBuiltins : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        // The built-ins stay registered for the life of the process, so registration runs for the
        // first test only.
        static bool registered = false;
        if (!registered) {
            Call("draw_set_alpha", {R(1)});  // registers the drawing families first
            Function_DisplayBuiltins_Init();
            registered = true;
        }
        FakeWindow::Get() = FakeWindow{};
        g_GRServices.window = GRWindowServices{};
        savedHooks = g_GRWindow;
    }
    void TearDown() override {
        g_GRServices.window = GRWindowServices{};
        g_GRWindow = savedHooks;
        DrawTest::TearDown();
    }
    // The caller owns the string value and releases it with RValue_Clear once the call is done.
    RValue Str(const char* s) {
        RValue v;
        RValue::InitString(&v, s);
        return v;
    }
    // Runs a save built-in with a file of the test folder as its first argument, then reads the picture back
    // (null when none was written; ReadPNG_Free releases it).
    uint32_t* SaveAndRead(const char* builtin, const char* file, std::vector<RValue> rest, int* w, int* h) {
        std::filesystem::create_directories(std::filesystem::temp_directory_path() / "zb_graphics_test");
        std::string path = (std::filesystem::temp_directory_path() / "zb_graphics_test" / file).string();
        // Removes a picture left by an earlier run; otherwise a save that wrote nothing would be
        // judged by the old file.
        std::filesystem::remove(path);
        rest.insert(rest.begin(), Str(path.c_str()));
        Call(builtin, rest);
        // Only the path inserted at the front is released here; the callers pass plain reals for
        // the rest.
        RValue_Clear(&rest[0]);
        std::ifstream in(path, std::ios::binary);
        // A missing file simply yields no bytes, which the decoder then receives as an empty
        // buffer.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ReadPNG_FromMemory(bytes.data(), bytes.size(), w, h, false);
    }
    GRWindowHooks savedHooks;
};

TEST_F(DisplayBuiltins, SizesHeadlessAndWindowed) {
    // Headless: no desktop, the client size stands for the screen.
    g_GRWindow.clientSize = [](int* w, int* h) { *w = 320, *h = 200; };
    // Leaves both outputs untouched, which is how this hook reports that there is no desktop.
    g_GRWindow.desktopSize = [](int*, int*) {};
    EXPECT_EQ(Call("display_get_width", {}).real, 320.0);
    EXPECT_EQ(Call("display_get_height", {}).real, 200.0);
    EXPECT_EQ(Call("window_get_width", {}).real, 320.0);
    EXPECT_EQ(Call("window_get_height", {}).real, 200.0);
    // In a window: the desktop and the client differ.
    g_GRWindow.desktopSize = [](int* w, int* h) { *w = 1920, *h = 1080; };
    // The clientSize hook still answers 320 x 200, so the 640 x 480 expected below shows that the
    // window services take precedence over it.
    Install();
    EXPECT_EQ(Call("display_get_width", {}).real, 1920.0);
    EXPECT_EQ(Call("display_get_height", {}).real, 1080.0);
    EXPECT_EQ(Call("window_get_width", {}).real, 640.0);
    EXPECT_EQ(Call("window_get_height", {}).real, 480.0);
    EXPECT_EQ(Call("window_get_x", {}).real, 100.0);
    // Modes cannot switch: only the current one is accepted.
    EXPECT_EQ(Call("display_set_size", {R(1920), R(1080)}).real, 1.0);
    // 0 reports the refusal of a size other than the 1920 x 1080 desktop.
    EXPECT_EQ(Call("display_set_size", {R(800), R(600)}).real, 0.0);
    // A zero argument means that the property is not asked about, so only the width is compared
    // here.
    EXPECT_EQ(Call("display_test_all", {R(1920), R(0), R(0), R(0)}).real, 1.0);
    EXPECT_EQ(Call("display_test_all", {R(0), R(0), R(75), R(0)}).real, 0.0);  // frequency unknown
    EXPECT_EQ(Call("display_get_frequency", {}).real, -1.0);
}

TEST_F(DisplayBuiltins, WindowCallsGoThroughTheServices) {
    Install();
    RValue caption = Str("Level 3");
    Call("window_set_caption", {caption});
    RValue_Clear(&caption);
    RValue got = Call("window_get_caption", {});
    ASSERT_EQ(got.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_GetText(&got), "Level 3");
    RValue_Clear(&got);
    // A size with a zero or negative side must not reach the window at all; only 800 x 600 gives a
    // call.
    struct { double w, h; int calls; } sizes[] = {{0, 100, 0}, {100, -5, 0}, {800, 600, 1}};
    for (auto& c : sizes) {
        // Cleared for each row so that the count belongs to that row alone.
        FakeWindow::Get().sizeCalls = 0;
        Call("window_set_size", {R(c.w), R(c.h)});
        EXPECT_EQ(FakeWindow::Get().sizeCalls, c.calls) << c.w << " x " << c.h;
    }
    EXPECT_EQ(FakeWindow::Get().lastW, 800);
    // Display coordinates add the window's position to the client pointer: 100 + 7 = 107 across
    // and 50 + 9 = 59 down.
    EXPECT_EQ(Call("display_mouse_get_x", {}).real, 107.0);
    EXPECT_EQ(Call("display_mouse_get_y", {}).real, 59.0);
    EXPECT_EQ(Call("window_mouse_get_x", {}).real, 7.0);
    Call("display_mouse_set", {R(120), R(60)});
    EXPECT_EQ(FakeWindow::Get().mouseSetX, -1);  // no focus: the pointer stays
    FakeWindow::Get().focus = true;
    Call("display_mouse_set", {R(120), R(60)});
    // The reverse conversion: display (120, 60) less the window origin (100, 50) is client (20,
    // 10).
    EXPECT_EQ(FakeWindow::Get().mouseSetX, 20);
    EXPECT_EQ(FakeWindow::Get().mouseSetY, 10);
    // The setter can be called but changes nothing, so the getter keeps answering 0.
    Call("window_set_stayontop", {R(1)});
    EXPECT_EQ(Call("window_get_stayontop", {}).real, 0.0);
}

TEST_F(DisplayBuiltins, VisibleRectsAreOneRowOfReals) {
    Install();
    RValue none = Call("window_get_visible_rects", {R(0), R(0), R(10), R(10)});
    ASSERT_EQ(none.Kind(), VALUE_ARRAY);
    // An empty result may be an array without rows or with one empty row. The row count is tested
    // first because rows[0] exists only in the second case.
    EXPECT_TRUE(none.arr->rowCount == 0 || none.arr->rows[0].length == 0);
    RValue_Clear(&none);
    // Sixteen numbers in two groups of eight. They come back flat in a single row, so item 8 is
    // the first number of the second group, 2000.
    FakeWindow::Get().rects = {0, 0, 0, 0, 0, 0, 1920, 1080, 2000, 10, 2100, 90, 1920, 0, 3840, 1080};
    RValue two = Call("window_get_visible_rects", {R(2000), R(10), R(2100), R(90)});
    ASSERT_EQ(two.Kind(), VALUE_ARRAY);
    ASSERT_EQ(two.arr->rows[0].length, 16);
    EXPECT_EQ(two.arr->rows[0].items[8].real, 2000.0);
    RValue_Clear(&two);
}

TEST_F(DisplayBuiltins, SwitchesKeepOnlyValidValues) {
    // The rows depend on their order, as a rejected value leaves the previous one standing: 5
    // keeps the 2 set before it, and -1 keeps the 1.
    struct { int set; double want; } methods[] = {{2, 2}, {5, 2}, {0, 0}, {1, 1}, {-1, 1}};
    for (auto& c : methods) {
        // The setter returns 0 for accepted and rejected values alike, so only the getter tells
        // them apart.
        EXPECT_EQ(Call("display_set_windows_vertex_buffer_method", {R(c.set)}).real, 0.0);
        EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}).real, c.want) << c.set;
    }
    Call("display_set_timing_method", {R(1)});
    // 7 is refused, so the 1 set just before must survive.
    Call("display_set_timing_method", {R(7)});
    EXPECT_EQ(Call("display_get_timing_method", {}).real, 1.0);
    Call("display_set_sleep_margin", {R(4)});
    EXPECT_EQ(Call("display_get_sleep_margin", {}).real, 4.0);
    Call("display_set_sleep_margin", {R(10)});
    // Zeroed first, so that the 1 expected below can only come from display_reset.
    g_Display.displayChangeCountdown = 0;
    Call("display_reset", {R(4), R(1)});
    EXPECT_EQ(g_Display.requestedMultisample, 4);
    EXPECT_TRUE(g_Display.vsync);
    EXPECT_EQ(g_Display.displayChangeCountdown, 1);
    // 3 is not an accepted sample count and falls back to 0 instead of keeping the earlier 4.
    Call("display_reset", {R(3), R(0)});
    EXPECT_EQ(g_Display.requestedMultisample, 0);
}

TEST_F(DisplayBuiltins, ScreenSavePartClipsToTheClient) {
    g_GRWindow.clientSize = [](int* w, int* h) { *w = kSize, *h = kSize; };
    // Script colours hold red in the low byte, so 255 is pure red; the decoded picture has red in
    // bits 16 to 23, hence 0xFFFF0000 below.
    Call("draw_set_colour", {R(255)});
    Call("draw_rectangle", {R(0), R(0), R(3), R(31), R(0)});
    // Pushes the batched rectangle out to the target before the save reads pixels from it.
    BatchFlush();
    int w = 0, h = 0;
    // The area asked for runs from x = -10 to 90 and from row 2 to row 6, so only its horizontal
    // extent needs cutting.
    uint32_t* px = SaveAndRead("screen_save_part", "screen.png", {R(-10), R(2), R(100), R(5)}, &w, &h);
    // Fatal on purpose: the pixels are read through this pointer just below.
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, kSize);  // 100 - 10 wanted, cut to the client width from x 0
    EXPECT_EQ(h, 5);
    EXPECT_EQ(px[0], 0xFFFF0000u);       // the red band at the left edge
    EXPECT_EQ(px[w - 1], 0xFF000000u);  // black elsewhere, opaque
    ReadPNG_Free();
}

// The back buffer's alpha is not saved: a screen cleared to alpha 0 is written opaque, red and blue in place.
TEST_F(DisplayBuiltins, ScreenSaveWritesOpaquePixels) {
    g_GRWindow.clientSize = [](int* w, int* h) { *w = kSize, *h = kSize; };
    // In script order 0xFF0000 is blue. Alpha 0 is the case that would come out transparent if the
    // target's alpha were copied.
    Call("draw_clear_alpha", {R(0xFF0000), R(0)});
    BatchFlush();
    int w = 0, h = 0;
    uint32_t* px = SaveAndRead("screen_save", "clear.png", {}, &w, &h);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(w, kSize);
    EXPECT_EQ(px[0], 0xFF0000FFu);  // script blue, alpha 255
    // The last pixel as well as the first, so a picture converted only in part is noticed.
    EXPECT_EQ(px[size_t(w) * size_t(h) - 1], 0xFF0000FFu);
    ReadPNG_Free();
}

}  // namespace
