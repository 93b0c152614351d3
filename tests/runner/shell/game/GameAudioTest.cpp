// Audio in the assembled runner: buffer sounds over the game's data buffers, the no-audio switch and the
// frame's profiler mark.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/ConsoleOut.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"
#include "tests/runner/core/Code/ConsoleCapture.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs the game with real audio start-up and checks three things: a sound locks the data buffer it
// plays from, -noaudio leaves no device or context, and the sound chunk loaders report to the
// right console. The playing tests act inside g_React at chosen frames and compare after Run,
// while runtime errors collect in the fixture's Errors() list. The loader test swaps the console
// globals around each run and must restore them.
constexpr double kBufferGrow = 1, kBufferU8 = 1, kBufferS16 = 4, kAudioMono = 0, kSeekEnd = 2;
// As 16-bit mono at 48000 Hz this is 524288 samples, about 10.9 seconds, so the sound cannot run
// out within the few frames tested.
constexpr int32_t kMiB = 1 << 20;

class GameAudioTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    // The list is static and outlives each test, so entries from an earlier one must go.
    Errors().clear();
    g_CoreServices.runtimeErrorHook = [](const char* text) { Errors().push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    GameRunTest::TearDown();
  }
  static std::vector<std::string>& Errors() {
    // Static because the hook is a lambda without captures and cannot reach a fixture member.
    static std::vector<std::string> errors;
    return errors;
  }
};

// A playing buffer sound reads its data buffer's bytes in place: resizing the buffer, a write that would
// grow it and a copy that would grow it are refused with a runtime error while the sound exists, so the
// mixer never reads a freed block; once the sound is freed the buffer grows again.
TEST_F(GameAudioTest, APlayingBufferSoundKeepsItsBufferFromResizeAndGrowth) {
  struct Case {
    const char* what;
    std::function<void(CInstance*, double buffer, double source)> grow;
  };
  const std::vector<Case> cases = {
      {"buffer_resize", [](CInstance* self, double b, double) { CallReal(self, "buffer_resize", {R(b), R(2 * kMiB)}); }},
      {"a write past the end",
       [](CInstance* self, double b, double) {
         // Puts the position at 1 MiB exactly, so that the single byte written next needs a larger
         // block.
         CallReal(self, "buffer_seek", {R(b), R(kSeekEnd), R(0)});
         CallReal(self, "buffer_write", {R(b), R(kBufferU8), R(7)});
       }},
      {"a copy past the end",
       [](CInstance* self, double b, double src) {
         // Of the 64 bytes only 8 fit before the end; the other 56 would force the buffer to grow.
         CallReal(self, "buffer_copy", {R(src), R(0), R(64), R(b), R(kMiB - 8)});
       }},
  };
  for (const Case& c : cases) {
    // Each case expects its own two messages and nothing left from the case before.
    Errors().clear();
    std::map<std::string, double> n;
    uint8_t* bytesBefore = nullptr;
    uint8_t* bytesAfter = nullptr;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 1) {
        n["buffer"] = CallReal(self, "buffer_create", {R(kMiB), R(kBufferGrow), R(1)});
        n["source"] = CallReal(self, "buffer_create", {R(64), R(kBufferGrow), R(1)});
        CallReal(self, "buffer_fill", {R(n["buffer"]), R(0), R(kBufferS16), R(1000), R(kMiB)});
        n["sound"] = CallReal(self, "audio_create_buffer_sound",
                              {R(n["buffer"]), R(kBufferS16), R(48000), R(0), R(0), R(kAudioMono)});
        n["voice"] = CallReal(self, "audio_play_sound", {R(n["sound"]), R(1), R(1)});
        // Taken once the voice has started, since the address that must not change is the one
        // being played.
        bytesBefore = Buffer_Get(int32_t(n["buffer"]))->m_Data;
        c.grow(self, n["buffer"], n["source"]);
        bytesAfter = Buffer_Get(int32_t(n["buffer"]))->m_Data;
        n["size while playing"] = CallReal(self, "buffer_get_size", {R(n["buffer"])});
        // Refused too while the sound exists; the size read next proves the buffer is still there.
        CallReal(self, "buffer_delete", {R(n["buffer"])});
        n["size after delete"] = CallReal(self, "buffer_get_size", {R(n["buffer"])});
      }
      if (g_Frame == 4) {
        n["playing later"] = CallReal(self, "audio_is_playing", {R(n["voice"])});
        // Must come before the resize and the deletes, which are refused for as long as the sound
        // holds the buffer.
        n["freed"] = CallReal(self, "audio_free_buffer_sound", {R(n["sound"])});
        CallReal(self, "buffer_resize", {R(n["buffer"]), R(2 * kMiB)});
        n["size when free"] = CallReal(self, "buffer_get_size", {R(n["buffer"])});
        CallReal(self, "buffer_delete", {R(n["buffer"])});
        CallReal(self, "buffer_delete", {R(n["source"])});
      }
    };
    ASSERT_EQ(Run({"-testframes", "5"}), 0) << c.what;
    EXPECT_GE(n["sound"], 100000) << c.what;
    EXPECT_GE(n["voice"], 400001) << c.what;
    EXPECT_EQ(bytesAfter, bytesBefore) << c.what << ": the mixer's block stays";
    EXPECT_EQ(n["size while playing"], kMiB) << c.what;
    EXPECT_EQ(n["size after delete"], kMiB) << c.what;
    // One refusal from the growth and one from the delete, in that order. All three ways to grow
    // give the same resize text, and an exact match also shows that nothing in frame 4 raised an
    // error.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot resize buffer, it's in use by 1 others",
                                                  "Cannot delete buffer, it's in use by 1 others"}))
        << c.what;
    EXPECT_EQ(n["playing later"], 1) << c.what;
    EXPECT_EQ(n["freed"], 1) << c.what;
    EXPECT_EQ(n["size when free"], 2 * kMiB) << c.what;
  }
}

// Under -noaudio no output device is opened and no mixer context exists while the game runs.
TEST_F(GameAudioTest, NoAudioOpensNoDevice) {
  struct Case {
    std::vector<std::string> args;
    bool device;
  };
  for (const Case& c : {Case{{}, true}, Case{{"-noaudio"}, false}}) {
    // Both start as the opposite of what is expected, so the case fails if the reaction never
    // runs.
    bool device = !c.device, context = !c.device;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
      device = alutGetDevice() != nullptr;
      context = alcGetCurrentContext() != nullptr;
    };
    std::vector<std::string> args = {"-testframes", "2"};
    // The run without the switch is the control: it shows that a device does open here, which
    // gives the null under -noaudio its meaning.
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), 0);
    EXPECT_EQ(device, c.device) << c.args.size();
    EXPECT_EQ(context, c.device) << c.args.size();
  }
  EXPECT_TRUE(Errors().empty());
}

// Global because the console tap below is a lambda without captures.
std::string g_SoundLoaderDebugLines;

// Reading the game's sound chunks: the new system's loaders write to their quiet release console, in
// chunk order, the legacy ones to the debug console; which set runs follows the game's new-audio flag.
TEST_F(GameAudioTest, SoundChunkLoadersWriteTheirLines) {
  struct Case {
    bool newAudio;
    const char* release;
    const char* debug;
  };
  const Case cases[] = {{true, "Audio_Load()\nAudioGroup_Load()\nAudio_WAVs()\n", ""},
                        {false, "", "Sound_Init()\nWave_Init()\n"}};
  tagIConsole* quiet = g_SoundReleaseConsole;
  for (const Case& c : cases) {
    if (c.newAudio) game.options.flags |= 4;
    else game.options.flags &= ~uint64_t{4};
    // The changed flag has to be written out before Run for the game to load with it.
    Write();
    consoletest::ConsoleCapture release;
    g_SoundReleaseConsole = &release;
    g_SoundLoaderDebugLines.clear();
    zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind k, const std::string& t) {
      for (const char* line : {"Audio_Load()\n", "AudioGroup_Load()\n", "Audio_WAVs()\n", "Sound_Init()\n",
                               "Wave_Init()\n"})
        if (t == line) g_SoundLoaderDebugLines += (k == zb::sys::ConsoleKind::Debug ? "" : "elsewhere: ") + t;
    };
    // The exit code is checked only after both globals are restored: a failing ASSERT leaves the
    // test at once, and g_SoundReleaseConsole would still point at the local capture.
    int code = Run({"-testframes", "1"});
    zb::sys::g_ConsoleTap = nullptr;
    g_SoundReleaseConsole = quiet;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(release.text, c.release) << c.newAudio;
    EXPECT_EQ(g_SoundLoaderDebugLines, c.debug) << c.newAudio;
  }
}

}  // namespace
