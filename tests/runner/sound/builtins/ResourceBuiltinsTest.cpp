// Legacy sound resource built-ins: the legacy table's queries and changes, and what they do under the new audio system.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/sound/Builtins/Sound_Builtins.h"
#include "runner/sound/Sound_Main.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

// One entry per error trace, so a test can check how many reports a call made as well as their
// text.
std::vector<std::string> g_reports;

class ResourceBuiltinsTest : public AudioTest {
protected:
    // Registers the family only if sound_exists is not known yet; the index itself is not needed.
    static void SetUpTestSuite() {
        int32_t index = -1;
        if (!Function_Find("sound_exists", &index)) Sound_RegisterBuiltins();
    }
    // Replaces the error trace with one that only records. The earlier function is kept for
    // TearDown.
    void SetUp() override {
        AudioTest::SetUp();
        g_reports.clear();
        savedTrace = g_CoreServices.showErrorTrace;
        g_CoreServices.showErrorTrace = [](const char* t, int) { g_reports.push_back(t); };
    }
    // Releases the values handed out by Call and Str first, then restores the error trace, and
    // shuts the base fixture down last.
    void TearDown() override {
        for (RValue& v : held) RValue_Clear(&v);
        g_CoreServices.showErrorTrace = savedTrace;
        AudioTest::TearDown();
    }
    // The legacy layer with its own sound hardware (no new audio).
    void PrepareLegacy(const std::vector<AudioSoundEntry>& entries) {
        // The base fixture has the audio library open. It is closed here because the legacy layer
        // brings its own hardware, and EndLegacy opens it again.
        alutExit();
        legacy = true;
        Audio_State().newAudio = false;
        // AudioBlob holds only a pointer and a size, so the bytes are kept in the fixture, where
        // they outlive this method.
        blobs = {MakeWav(std::vector<int16_t>(4800, 100), 1, 48000)};
        Sound_Init(entries);
        Wave_Init({AudioBlob{blobs[0].data(), static_cast<uint32_t>(blobs[0].size())}});
        // Comes after the table and the wave data are in place. From here on a preloaded sound has
        // its sample, which shows as a handle of 0 or more.
        Sound_Prepare();
    }
    // Undoes PrepareLegacy: hardware first, then the sound table, then the library is opened again
    // so that the base fixture finds it as it left it. A test that calls PrepareLegacy calls this
    // at its end; without PrepareLegacy it does nothing.
    void EndLegacy() {
        if (!legacy) return;
        SoundHardware_Quit();
        Sound_Shutdown();
        ASSERT_TRUE(alutInit(nullptr, nullptr));
        legacy = false;
    }
    // Calls with a result prepared as 77, as a caller might leave it.
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result = RValue_Real(77);
        // The routine is called directly so that the prepared 77 survives when it writes nothing.
        // An unknown name has already failed the check above and is not called.
        if (index >= 0) Function_GetRoutine(index)(result, nullptr, nullptr, int32_t(args.size()), args.data());
        // Kept so that TearDown can release a string result; the tests only read what they get and
        // do not clear it.
        held.push_back(result);
        return result;
    }
    // Makes a string argument that stays valid for the whole test and is released by TearDown.
    RValue Str(const char* text) {
        RValue v = RValue_Undefined();
        RValue::InitString(&v, text);
        held.push_back(v);
        return v;
    }
    // Gives a readable marker for a value that is not a string, so a wrong kind shows up as a
    // failed comparison instead of a null read.
    static std::string Text(const RValue& v) {
        return v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
    }
    // Builds an entry that is present. A default AudioSoundEntry is used in the tests as a gap in
    // the table.
    static AudioSoundEntry Legacy(const std::string& name, uint32_t kind, bool preload) {
        AudioSoundEntry e;
        e.present = true;
        e.assetName = name;
        e.kind = kind;
        e.extension = ".wav";
        e.fileName = name + ".wav";
        e.group = preload ? 1 : 0;  // the preload word
        return e;
    }
    ShowErrorTraceFn savedTrace = nullptr;
    std::vector<RValue> held;
    bool legacy = false;
};

RValue Num(double d) { return RValue_Real(d); }

// Sounds 0 and 2 exist and 1 is a gap. The cases ask for these, for 9 past the end and for -1
// before the start. A gap and an index past the end give the same answers.
TEST_F(ResourceBuiltinsTest, QueriesReadTheLegacyTable) {
    PrepareLegacy({Legacy("snd_a", 1, true), AudioSoundEntry{}, Legacy("snd_c", 3, false)});
    struct Case {
        const char* fn;
        double index;
        double real;
        const char* text;  // for the name queries
    } cases[] = {
        {"sound_exists", 0, 1, nullptr},       {"sound_exists", 1, 0, nullptr},
        {"sound_exists", 9, 0, nullptr},       {"sound_exists", -1, 0, nullptr},
        {"sound_get_name", 0, 0, "snd_a"},     {"sound_name", 2, 0, "snd_c"},
        {"sound_get_name", 1, 0, "<undefined>"}, {"sound_get_name", 9, 0, "<undefined>"},
        {"sound_get_kind", 0, 1, nullptr},     {"sound_get_kind", 2, 3, nullptr},
        {"sound_get_kind", 1, -1, nullptr},    {"sound_get_kind", 9, -1, nullptr},
        {"sound_get_preload", 0, 1, nullptr},  {"sound_get_preload", 2, 0, nullptr},
        {"sound_get_preload", 1, 0, nullptr},  {"sound_get_preload", 9, 0, nullptr},
    };
    for (const Case& c : cases) {
        RValue r = Call(c.fn, {Num(c.index)});
        if (c.text) {
            EXPECT_EQ(Text(r), c.text) << c.fn << " " << c.index;
        } else {
            // The number is compared only once the value is known to be a real.
            ASSERT_EQ(r.Kind(), static_cast<uint32_t>(VALUE_REAL)) << c.fn;
            EXPECT_EQ(r.real, c.real) << c.fn << " " << c.index;
        }
    }
    // Asking about a sound that does not exist is answered with a default value and not reported.
    EXPECT_TRUE(g_reports.empty());
    EndLegacy();
}

TEST_F(ResourceBuiltinsTest, AddReplaceDeleteDiscardAndRestoreChangeTheLegacyTable) {
    PrepareLegacy({Legacy("snd_a", 0, true), Legacy("snd_b", 0, false)});
    // Slots 0 and 1 are taken, so the new sound gets index 2. The two numbers after the file name
    // are its kind and its preload setting.
    EXPECT_EQ(Call("sound_add", {Str("tone_mono_48k.ogg"), Num(1), Num(0)}).real, 2);
    EXPECT_EQ(Sound_Get(2)->kind, 1);
    EXPECT_EQ(Sound_Get(2)->preload, 0);
    EXPECT_EQ(Call("sound_add", {Str("no_such_file.wav"), Num(0), Num(1)}).real, -1);

    EXPECT_EQ(Call("sound_replace", {Num(1), Str("tone_stereo_44k.ogg"), Num(3), Num(1)}).real, 1);
    EXPECT_EQ(Sound_Get(1)->kind, 3);
    EXPECT_EQ(Sound_Get(1)->fileName, "tone_stereo_44k.ogg");
    EXPECT_EQ(Call("sound_replace", {Num(40), Str("tone_mono_48k.ogg"), Num(0), Num(0)}).real, 0);
    EXPECT_TRUE(g_reports.empty()) << "a missing sound is replaced with 0 and no message";

    CSound* a = Sound_Get(0);
    ASSERT_GE(a->handle, 0) << "a preloaded sound has its sample";
    // Discarding drops the sample but keeps the sound: the handle becomes -1, and restoring gives
    // it a valid one again.
    Call("sound_discard", {Num(0)});
    EXPECT_EQ(a->handle, -1);
    Call("sound_restore", {Num(0)});
    EXPECT_GE(a->handle, 0);

    // The rows depend on their order: the second deletes sound 0 again after the first has removed
    // it, and so gets 0 and one report. Both names work on the same table, so audio_delete can
    // remove sound 1.
    struct Case {
        const char* fn;
        double index, result;
        size_t reports;
    } deletes[] = {
        {"sound_delete", 0, 1, 0}, {"sound_delete", 0, 0, 1}, {"audio_delete", 1, 1, 0}, {"audio_delete", 50, 0, 1},
    };
    for (const Case& c : deletes) {
        // Emptied for each row, so the count below belongs to one call only.
        g_reports.clear();
        EXPECT_EQ(Call(c.fn, {Num(c.index)}).real, c.result) << c.fn << " " << c.index;
        // Stops before g_reports[0] is read when the expected report did not arrive.
        ASSERT_EQ(g_reports.size(), c.reports) << c.fn << " " << c.index;
        if (c.reports) { EXPECT_EQ(g_reports[0], "Trying to delete non-existing sound."); }
    }
    EXPECT_EQ(Call("sound_exists", {Num(0)}).real, 0);
    EndLegacy();
}

// With the new system on, existence and names come from its own sounds, while the calls that would
// change the legacy table do nothing and write no result, so 77 remains.
TEST_F(ResourceBuiltinsTest, NewAudioAnswersNamesAndLeavesTheLegacyTableAlone) {
    Start({Entry("snd_jump", 0, 0)}, {MakeWav(std::vector<int16_t>(480, 100), 1, 48000)});
    EXPECT_EQ(Call("sound_exists", {Num(0)}).real, 1);
    EXPECT_EQ(Call("sound_exists", {Num(1)}).real, 0);
    EXPECT_EQ(Text(Call("sound_get_name", {Num(0)})), "snd_jump");
    // Taken before the calls, to show that sound_add leaves the size of the legacy table as it
    // was.
    int before = Sound_Count();
    for (const char* fn : {"audio_delete", "sound_delete", "sound_discard", "sound_restore"}) {
        RValue r = Call(fn, {Num(0)});
        EXPECT_EQ(r.real, 77) << fn << " leaves the result as the caller prepared it";
    }
    EXPECT_EQ(Call("sound_add", {Str("tone_mono_48k.ogg"), Num(0), Num(0)}).real, 77);
    EXPECT_EQ(Call("sound_replace", {Num(0), Str("tone_mono_48k.ogg"), Num(0), Num(0)}).real, 77);
    EXPECT_EQ(Sound_Count(), before) << "sound_add adds nothing";
    EXPECT_EQ(Call("sound_exists", {Num(0)}).real, 1) << "audio_delete deleted nothing";
    // The kind and preload queries read the legacy table, which has no such sound.
    EXPECT_EQ(Call("sound_get_kind", {Num(0)}).real, -1);
    EXPECT_EQ(Call("sound_get_preload", {Num(0)}).real, 0);
    EXPECT_TRUE(g_reports.empty());
}

}  // namespace
