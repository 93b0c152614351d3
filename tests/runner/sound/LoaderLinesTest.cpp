// The lines the sound loaders write as they read the game data's sound chunks, and where each goes.
#include <cstdarg>
#include <cstdio>
#include <functional>

#include "platform/sys/ConsoleOut.h"
#include "runner/core/Code/Console.h"
#include "runner/sound/Sound_Main.h"
#include "tests/runner/core/Code/ConsoleCapture.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

std::string g_SoundLoaderPrinted;

}  // namespace

class LoaderLinesTest : public AudioTest {
protected:
    void TearDown() override {
        g_SoundReleaseConsole = saved;
        zb::sys::g_ConsoleTap = nullptr;
        Sound_Shutdown();
        AudioTest::TearDown();
    }
    tagIConsole* saved = g_SoundReleaseConsole;
};

// The new system's loaders write to the release console, the legacy ones to the debug console.
TEST_F(LoaderLinesTest, EachLoaderWritesItsLineToItsConsole) {
    struct Case {
        const char* loader;
        std::function<void()> run;
        const char* release;
        const char* debug;
    };
    const AudioSoundEntry one = Entry("snd_a", 101, 0);
    const std::vector<Case> cases = {
        {"Audio_Load", [&] { Audio_Load({one}); }, "Audio_Load()\n", ""},
        {"Audio_WAVs", [] { Audio_WAVs({}, 0); }, "Audio_WAVs()\n", ""},
        {"AudioGroup_Load", [] { AudioGroup_Load({"audiogroup_default"}); }, "AudioGroup_Load()\n", ""},
        {"Sound_Init", [&] { Sound_Init({one}); }, "", "Sound_Init()\n"},
        {"Wave_Init", [] { Wave_Init({}); }, "", "Wave_Init()\n"},
    };
    for (const Case& c : cases) {
        consoletest::ConsoleCapture release;
        g_SoundReleaseConsole = &release;
        TakeLog();
        c.run();
        EXPECT_EQ(release.text, c.release) << c.loader;
        EXPECT_EQ(TakeLog(), c.debug) << c.loader;
    }
}

// That release console is a quiet one: nothing of the new system's loaders reaches a printing console.
TEST_F(LoaderLinesTest, NewSystemLoaderLinesPrintNowhere) {
    g_SoundLoaderPrinted.clear();
    zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind, const std::string& t) { g_SoundLoaderPrinted += t; };
    Audio_Load({Entry("snd_a", 101, 0)});
    AudioGroup_Load({"audiogroup_default"});
    Audio_WAVs({}, 0);
    zb::sys::g_ConsoleTap = nullptr;
    EXPECT_EQ(g_SoundLoaderPrinted, "");
}
