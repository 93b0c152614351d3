// The sound family of built-ins: registration order, argument reading, results and the switches.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/sound/Builtins/Sound_Builtins.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

// Collects the text of both hooks that SetUp installs. The hook lambdas capture nothing, so what
// they gather has to live in globals rather than in the fixture. SetUp empties it, so a test that
// compares it with "" sees only its own reports.
std::string g_errors;
// Counts the error traces whose kind is not 0. A report of kind 0 still adds its text to g_errors
// but leaves this count alone.
int g_fatalReports = 0;

class BuiltinTest : public AudioTest {
protected:
    // Runs once before the tests of the suite. Registration appends to a table shared by the whole
    // process, so it happens only when sound_play is not there yet. Afterwards first holds the
    // index of sound_play, from which the order test measures its offsets.
    static void SetUpTestSuite() {
        if (!Function_Find("sound_play", &first)) Sound_RegisterBuiltins();
        ASSERT_TRUE(Function_Find("sound_play", &first));
    }
    // The base fixture is set up first and the hooks go in last, so g_errors holds only what is
    // reported after that point.
    void SetUp() override {
        AudioTest::SetUp();
        g_errors.clear();
        g_fatalReports = 0;
        g_CoreServices.runtimeErrorHook = [](const char* t) { g_errors += t; };
        // Saved before it is replaced, because TearDown puts this same function back.
        savedTrace = g_CoreServices.showErrorTrace;
        g_CoreServices.showErrorTrace = [](const char* t, int kind) {
            g_errors += t;
            g_fatalReports += kind != 0 ? 1 : 0;
        };
    }
    // Undoes SetUp in reverse: the hooks are gone before the base fixture shuts down, so nothing
    // reported during that shutdown reaches g_errors.
    void TearDown() override {
        g_CoreServices.showErrorTrace = savedTrace;
        g_CoreServices.runtimeErrorHook = nullptr;
        AudioTest::TearDown();
    }
    ShowErrorTraceFn savedTrace = nullptr;
    // Calls a built-in the way running game code does, by index and with an array of argument
    // pointers, where other tests fetch the routine and call it directly. The result starts as
    // undefined. When it comes back as a string, the calling test has to release it with
    // RValue_Clear.
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        // These pointers aim into args, which must not grow or move before the call has returned.
        std::vector<RValue*> ptrs;
        for (RValue& a : args) ptrs.push_back(&a);
        RValue result = RValue_Undefined();
        CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int32_t>(args.size()), index, ptrs.data());
        return result;
    }
    // Index of sound_play, the first of the family; the position of a built-in is its index minus
    // this one.
    static int32_t first;
};
int32_t BuiltinTest::first = -1;

RValue Num(double d) { return RValue_Real(d); }

}  // namespace

namespace {

// The whole family, in registration order, with argument counts and flags.
struct Registered {
    const char* name;
    int argc;
    int flag;
};
// The position of a row is part of the expectation: sound_play is 0, sound_loop 1, sound_isplaying
// 4. A row put in the middle shifts the expected index of the rows after it, so a new built-in
// needs its row at the place where it is registered.
const Registered kFamily[] = {
    {"sound_play", 1, 0}, {"sound_loop", 1, 0}, {"sound_stop", 1, 0}, {"sound_stop_all", 0, 0},
    {"sound_isplaying", 1, 0}, {"sound_volume", 2, 0}, {"sound_fade", 3, 0}, {"sound_pan", 2, 0},
    {"sound_background_tempo", 1, 0}, {"sound_global_volume", 1, 0}, {"sound_set_search_directory", 1, 0},
    {"sound_effect_set", 2, 1}, {"sound_effect_chorus", 8, 1}, {"sound_effect_compressor", 7, 1},
    {"sound_effect_echo", 6, 1}, {"sound_effect_flanger", 8, 1}, {"sound_effect_gargle", 3, 1},
    {"sound_effect_equalizer", 4, 1}, {"sound_effect_reverb", 5, 1}, {"sound_3d_set_sound_position", 4, 1},
    {"sound_3d_set_sound_velocity", 4, 1}, {"sound_3d_set_sound_distance", 3, 1}, {"sound_3d_set_sound_cone", 7, 1},
    {"cd_init", 0, 1}, {"cd_present", 0, 1}, {"cd_number", 0, 1}, {"cd_playing", 0, 1}, {"cd_paused", 0, 1},
    {"cd_track", 0, 1}, {"cd_length", 0, 1}, {"cd_track_length", 1, 1}, {"cd_position", 0, 1},
    {"cd_track_position", 0, 1}, {"cd_play", 2, 1}, {"cd_stop", 0, 1}, {"cd_pause", 0, 1}, {"cd_resume", 0, 1},
    {"cd_set_position", 1, 1}, {"cd_set_track_position", 1, 1}, {"cd_open_door", 0, 1}, {"cd_close_door", 0, 1},
    {"MCI_command", 1, 1}, {"audio_listener_position", 3, 1}, {"audio_listener_velocity", 3, 1},
    {"audio_listener_orientation", 6, 1}, {"audio_emitter_position", 4, 1}, {"audio_emitter_velocity", 4, 1},
    {"audio_system", 0, 1}, {"audio_emitter_create", 0, 1}, {"audio_emitter_free", 1, 1}, {"audio_play_sound", 3, 1},
    {"audio_play_sound_on", 4, 1}, {"audio_play_sound_at", 9, 1}, {"audio_falloff_set_model", 1, 1},
    {"audio_stop_sound", 1, 1}, {"audio_pause_sound", 1, 1}, {"audio_resume_sound", 1, 1}, {"audio_pause_all", 0, 1},
    {"audio_resume_all", 0, 1}, {"audio_is_playing", 1, 1}, {"audio_is_paused", 1, 1}, {"audio_exists", 1, 1},
    {"audio_master_gain", 1, 1}, {"audio_emitter_exists", 1, 1}, {"audio_get_type", 1, 1},
    {"audio_emitter_gain", 2, 1}, {"audio_emitter_pitch", 2, 1}, {"audio_emitter_falloff", 4, 1},
    {"audio_channel_num", 1, 1}, {"audio_play_music", 2, 0}, {"audio_stop_music", 0, 1}, {"audio_pause_music", 0, 1},
    {"audio_resume_music", 0, 1}, {"audio_music_is_playing", 0, 1}, {"audio_music_gain", 2, 1},
    {"audio_sound_gain", 3, 1}, {"audio_sound_pitch", 2, 1}, {"audio_stop_all", 0, 1}, {"audio_sound_length", 1, 1},
    {"audio_emitter_get_gain", 1, 1}, {"audio_emitter_get_pitch", 1, 1}, {"audio_emitter_get_x", 1, 1},
    {"audio_emitter_get_y", 1, 1}, {"audio_emitter_get_z", 1, 1}, {"audio_emitter_get_vx", 1, 1},
    {"audio_emitter_get_vy", 1, 1}, {"audio_emitter_get_vz", 1, 1}, {"audio_listener_set_position", 4, 1},
    {"audio_listener_set_velocity", 4, 1}, {"audio_listener_set_orientation", 7, 1},
    {"audio_listener_get_data", 1, 1}, {"audio_set_master_gain", 2, 1}, {"audio_get_master_gain", 1, 1},
    {"audio_sound_get_gain", 1, 1}, {"audio_sound_get_pitch", 1, 1}, {"audio_get_name", 1, 1},
    {"audio_sound_set_track_position", 2, 1}, {"audio_sound_get_track_position", 1, 1}, {"audio_group_load", 1, 0},
    {"audio_group_unload", 1, 0}, {"audio_group_is_loaded", 1, 0}, {"audio_group_load_progress", 1, 0},
    {"audio_group_name", 1, 0}, {"audio_group_stop_all", 1, 0}, {"audio_group_set_gain", 3, 0},
    {"audio_create_buffer_sound", 6, 0}, {"audio_free_buffer_sound", 1, 0}, {"audio_create_play_queue", 3, 0},
    {"audio_free_play_queue", 1, 0}, {"audio_queue_sound", 4, 0}, {"audio_start_recording", 1, 0},
    {"audio_stop_recording", 1, 0}, {"audio_get_recorder_count", 0, 0}, {"audio_get_recorder_info", 1, 0},
    {"audio_sound_get_listener_mask", 1, 1}, {"audio_sound_set_listener_mask", 2, 1},
    {"audio_emitter_get_listener_mask", 1, 1}, {"audio_emitter_set_listener_mask", 2, 1},
    {"audio_get_listener_mask", 0, 1}, {"audio_set_listener_mask", 1, 1}, {"audio_get_listener_info", 1, 1},
    {"audio_get_listener_count", 0, 1}, {"audio_create_sync_group", 1, 0}, {"audio_destroy_sync_group", 1, 0},
    {"audio_play_in_sync_group", 2, 0}, {"audio_start_sync_group", 1, 0}, {"audio_pause_sync_group", 1, 0},
    {"audio_resume_sync_group", 1, 0}, {"audio_stop_sync_group", 1, 0}, {"audio_sync_group_get_track_pos", 1, 0},
    {"audio_sync_group_debug", 1, 0}, {"audio_sync_group_is_playing", 1, 0}, {"audio_create_stream", 1, 0},
    {"audio_destroy_stream", 1, 0}, {"audio_debug", 1, 0},
};

}  // namespace

// Looks up each row by name and compares its distance from sound_play, its argument count and its
// flag with the registered record.
TEST_F(BuiltinTest, RegisteredInTableOrder) {
    // The fixed count guards the end of the table: with the last row removed, the loop below would
    // still pass.
    ASSERT_EQ(sizeof(kFamily) / sizeof(kFamily[0]), 135u);
    for (size_t i = 0; i < sizeof(kFamily) / sizeof(kFamily[0]); ++i) {
        const Registered& c = kFamily[i];
        int32_t index = -1;
        // Ends the test on a name that is not found, since the record lookup below needs a real
        // index.
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        // For example sound_volume is row 5, so its index has to be first + 5.
        EXPECT_EQ(index - first, static_cast<int32_t>(i)) << c.name;
        const FunctionRecord* r = Function_Record(index);
        EXPECT_EQ(r->argumentCount, c.argc) << c.name;
        EXPECT_EQ(r->flag, c.flag) << c.name;
    }
}

// Follows one sound through the wrappers: start it, ask about it, stop it, then change the channel
// count and the listener mask.
TEST_F(BuiltinTest, PlaysAndQueriesThroughTheWrappers) {
    Start({Entry("snd_jump", 101, 0)}, {MakeWav(std::vector<int16_t>(4800, 100), 1, 48000)});
    EXPECT_EQ(Call("audio_system", {}).real, 1.0);
    RValue v = Call("audio_play_sound", {Num(0), Num(10), Num(0)});
    // A play returns a voice handle, not the sound's index. The queries take either:
    // audio_is_playing is given sound 0 below, audio_get_name the handle 400001.
    EXPECT_EQ(v.real, 400001.0);
    EXPECT_EQ(Call("audio_is_playing", {Num(0)}).real, 1.0);
    RValue name = Call("audio_get_name", {Num(v.real)});
    ASSERT_EQ(name.Kind(), static_cast<uint32_t>(VALUE_STRING));
    EXPECT_STREQ(name.str->text, "snd_jump");
    // The string belongs to this test once it is returned, so it is released after its last use.
    RValue_Clear(&name);
    Call("audio_stop_sound", {Num(0)});
    EXPECT_EQ(Call("audio_is_playing", {Num(0)}).real, 0.0);
    Call("audio_channel_num", {Num(16)});
    EXPECT_EQ(Audio_State().sourceCount, 16);
    Call("audio_set_listener_mask", {Num(-1)});
    // The mask is kept as 32 bits and read back unsigned: -1 sets all of them, which reads as 2^32
    // - 1.
    EXPECT_EQ(Call("audio_get_listener_mask", {}).real, 4294967295.0);
    Call("audio_stop_all", {});
    Call("audio_music_gain", {Num(1), Num(0)});
    // The whole text is compared, so a further line logged by the play, stop or mask calls would
    // fail here too.
    EXPECT_EQ(TakeLog(), "Audio setting channel count to 16\naudio_music_gain :: deprecated function\n");
}

TEST_F(BuiltinTest, NoAudioLeavesResultsAlone) {
    // Set before Start, so that starting up already runs with the switch on.
    Audio_State().noAudio = true;
    Start({}, {});
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("audio_play_sound", &index));
    // 77 is a marker: it is still there afterwards only if the routine writes no result. That is
    // why the routine is called directly here and not through Call, which begins with undefined.
    RValue result = RValue_Real(77);
    RValue args[3] = {Num(0), Num(1), Num(0)};
    Function_GetRoutine(index)(result, nullptr, nullptr, 3, args);
    EXPECT_EQ(result.real, 77.0);
    EXPECT_EQ(Call("audio_stop_recording", {Num(5)}).real, -1.0);  // runs even without audio
    EXPECT_EQ(TakeLog(), "audio_stop_recording : recorder 5 is not currently recording\n");
    // The switch does not silence the older names: MCI_command still answers with a string and
    // cd_present with 0.
    RValue reply = Call("MCI_command", {RValue_Real(0)});
    EXPECT_EQ(reply.Kind(), static_cast<uint32_t>(VALUE_STRING));
    RValue_Clear(&reply);
    EXPECT_EQ(Call("cd_present", {}).real, 0.0);
}

// Emitter and listener values are read as reals (texts convert) and narrowed; what does not fit gives 0.
TEST_F(BuiltinTest, RealArgumentsAreNarrowed) {
    Start({}, {});
    double e = Call("audio_emitter_create", {}).real;
    RValue text = RValue_Undefined();
    RValue::SetString(&text, "5");
    // The text "5" becomes 5, 1e39 is beyond the largest float (about 3.4e38) and becomes 0, and
    // 2.5 is exact as a float and stays as it is.
    Call("audio_emitter_position", {Num(e), text, Num(1e39), Num(2.5)});
    RValue_Clear(&text);
    EXPECT_EQ(g_errors, "");
    EXPECT_EQ(Call("audio_emitter_get_x", {Num(e)}).real, 5.0);
    EXPECT_EQ(Call("audio_emitter_get_y", {Num(e)}).real, 0.0);
    EXPECT_EQ(Call("audio_emitter_get_z", {Num(e)}).real, 2.5);
    Call("audio_master_gain", {Num(0.1)});
    // The gain is stored as a float, so it reads back as about 0.10000000149. Comparing with the
    // double 0.1 would fail.
    EXPECT_EQ(Call("audio_get_master_gain", {Num(0)}).real, static_cast<double>(0.1f));
}

// Under the no-audio switch every audio_* wrapper but audio_stop_recording leaves its result untouched.
TEST_F(BuiltinTest, NoAudioLeavesEveryAudioResultAlone) {
    Audio_State().noAudio = true;
    Start({}, {});
    int checked = 0;
    for (const Registered& c : kFamily) {
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        // It leaves out the sound_, cd_ and MCI_ rows, which may write results under the switch.
        if (std::string(c.name).rfind("audio_", 0) != 0 || std::string(c.name) == "audio_stop_recording") continue;
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        // Each wrapper gets as many arguments as its row says, all of them 0, so reading an
        // argument stays within the array.
        std::vector<RValue> args(static_cast<size_t>(c.argc), RValue_Real(0));
        RValue result = RValue_Real(77);
        Function_GetRoutine(index)(result, nullptr, nullptr, c.argc, args.data());
        // The kind is compared as well as the number, so a wrapper that only changed the type of
        // the result is noticed.
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(VALUE_REAL)) << c.name;
        EXPECT_EQ(result.real, 77.0) << c.name;
        ++checked;
    }
    // Of the 135 rows 93 start with audio_, and one of them is skipped. A new audio_ row has to
    // raise this number, and a filter that skips too much fails here.
    EXPECT_EQ(checked, 92);
    EXPECT_EQ(TakeLog(), "");
}

// With no sounds loaded, sound_play of index 0 stays silent, while the 3D call reports that the
// sound does not exist. That report must not be of the fatal sort.
TEST_F(BuiltinTest, LegacyWrappersUnderTheNewSystem) {
    Start({}, {});
    Call("sound_play", {Num(0)});
    EXPECT_EQ(g_errors, "");
    Call("sound_3d_set_sound_velocity", {Num(0), Num(0), Num(0), Num(0)});
    EXPECT_EQ(g_errors, "Sound does not exist.");
    EXPECT_EQ(g_fatalReports, 0);  // reported, and the game carries on
}
