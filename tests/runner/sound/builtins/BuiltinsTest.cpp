// The sound family of built-ins: registration order, argument reading, results and the switches.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/sound/Builtins/Sound_Builtins.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

std::string g_errors;

class BuiltinTest : public AudioTest {
protected:
    static void SetUpTestSuite() {
        if (!Function_Find("sound_play", &first)) Sound_RegisterBuiltins();
        ASSERT_TRUE(Function_Find("sound_play", &first));
    }
    void SetUp() override {
        AudioTest::SetUp();
        g_errors.clear();
        g_RuntimeErrorHook = [](const char* t) { g_errors += t; };
    }
    void TearDown() override {
        g_RuntimeErrorHook = nullptr;
        AudioTest::TearDown();
    }
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> ptrs;
        for (RValue& a : args) ptrs.push_back(&a);
        RValue result = RValue_Undefined();
        CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int32_t>(args.size()), index, ptrs.data());
        return result;
    }
    static int32_t first;
};
int32_t BuiltinTest::first = -1;

RValue Num(double d) { return RValue_Real(d); }

}  // namespace

TEST_F(BuiltinTest, RegisteredInTableOrder) {
    struct Case { const char* name; int offset; int argc; int flag; };
    for (Case c : {Case{"sound_play", 0, 1, 0}, Case{"sound_effect_set", 11, 2, 1}, Case{"cd_init", 23, 0, 1},
                   Case{"MCI_command", 41, 1, 1}, Case{"audio_listener_position", 42, 3, 1},
                   Case{"audio_play_sound", 50, 3, 1}, Case{"audio_play_music", 69, 2, 0},
                   Case{"audio_group_load", 98, 1, 0}, Case{"audio_get_listener_count", 121, 0, 1},
                   Case{"audio_debug", 134, 1, 0}}) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        EXPECT_EQ(index - first, c.offset) << c.name;
        const FunctionRecord* r = Function_Record(index);
        EXPECT_EQ(r->argumentCount, c.argc) << c.name;
        EXPECT_EQ(r->flag, c.flag) << c.name;
    }
}

TEST_F(BuiltinTest, PlaysAndQueriesThroughTheWrappers) {
    Start({Entry("snd_jump", 101, 0)}, {MakeWav(std::vector<int16_t>(4800, 100), 1, 48000)});
    EXPECT_EQ(Call("audio_system", {}).real, 1.0);
    RValue v = Call("audio_play_sound", {Num(0), Num(10), Num(0)});
    EXPECT_EQ(v.real, 400001.0);
    EXPECT_EQ(Call("audio_is_playing", {Num(0)}).real, 1.0);
    RValue name = Call("audio_get_name", {Num(v.real)});
    ASSERT_EQ(name.Kind(), static_cast<uint32_t>(VALUE_STRING));
    EXPECT_STREQ(name.str->text, "snd_jump");
    RValue_Clear(&name);
    Call("audio_stop_sound", {Num(0)});
    EXPECT_EQ(Call("audio_is_playing", {Num(0)}).real, 0.0);
    Call("audio_channel_num", {Num(16)});
    EXPECT_EQ(Audio_State().sourceCount, 16);
    Call("audio_set_listener_mask", {Num(-1)});
    EXPECT_EQ(Call("audio_get_listener_mask", {}).real, 4294967295.0);
    Call("audio_stop_all", {});
    Call("audio_music_gain", {Num(1), Num(0)});
    EXPECT_EQ(TakeLog(), "Audio setting channel count to 16\naudio_music_gain :: deprecated function\n");
}

TEST_F(BuiltinTest, NoAudioLeavesResultsAlone) {
    Audio_State().noAudio = true;
    Start({}, {});
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("audio_play_sound", &index));
    RValue result = RValue_Real(77);
    RValue args[3] = {Num(0), Num(1), Num(0)};
    Function_GetRoutine(index)(result, nullptr, nullptr, 3, args);
    EXPECT_EQ(result.real, 77.0);
    EXPECT_EQ(Call("audio_stop_recording", {Num(5)}).real, -1.0);  // runs even without audio
    EXPECT_EQ(TakeLog(), "audio_stop_recording : recorder 5 is not currently recording\n");
    RValue reply = Call("MCI_command", {RValue_Real(0)});
    EXPECT_EQ(reply.Kind(), static_cast<uint32_t>(VALUE_STRING));
    RValue_Clear(&reply);
    EXPECT_EQ(Call("cd_present", {}).real, 0.0);
}

TEST_F(BuiltinTest, LegacyWrappersUnderTheNewSystem) {
    Start({}, {});
    Call("sound_play", {Num(0)});
    EXPECT_EQ(g_errors, "");
    Call("sound_3d_set_sound_velocity", {Num(0), Num(0), Num(0), Num(0)});
    EXPECT_EQ(g_errors, "Sound does not exist.");
}
