// Audio groups and their files; sync-group and recording built-in sides.
#include <cstdio>

#include <unistd.h>

#include "runner/core/Platform/Thread.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

// Appends v low byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<uint8_t>& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// "FORM", size, "AUDO", chunk size, then the list: count, offsets, entries (length + bytes).
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& entries, uint32_t badOffsetAt = ~0u) {
    // The FORM size stays 0 and the chunk size below is a fixed 1. LoadPlayUnload loads a file
    // built this way, so neither has to match the real length.
    std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O'};
    Put32(f, 1);
    Put32(f, static_cast<uint32_t>(entries.size()));
    // Offsets count from the start of the file: 12 bytes up to the end of the tag, 4 of chunk
    // size, 4 of count, then the table. With two entries the first length word is at 20 + 8 = 28.
    uint32_t off = 20 + 4 * static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The bad offset points far past the end, but off still advances and the bytes are still
        // written below, so the other entries keep correct offsets. The default ~0u matches no
        // index used here.
        Put32(f, i == badOffsetAt ? 0x7FFFFFF0u : off);
        off += 4 + static_cast<uint32_t>(entries[i].size());
    }
    for (auto& e : entries) {
        Put32(f, static_cast<uint32_t>(e.size()));
        f.insert(f.end(), e.begin(), e.end());
    }
    return f;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A fatal assertion needs a function that returns void, and it leaves just this helper: the
    // caller goes on after a failed open.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// Sets up four groups with different outcomes: group 0 comes with the game, group 1 has a file
// whose second entry is out of bounds, group 2 has a file with a damaged tag, and group 3 has no
// file. Sounds 1 and 2 belong to group 1, sound 3 to group 2 and sound 4 to group 3.
class GroupTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // The test's name is part of the path, so two tests of this fixture do not share group
        // files.
        dir = ::testing::TempDir() + "zb_groups_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        zb::sys::MakeDirectories(dir);
        LoadSave_SetGamePath(dir + "/data.win");  // the group files lie beside the game
        auto wav = MakeWav(std::vector<int16_t>(48000, 16384), 1, 48000);
        AudioGroup_Load({"audiogroup_default", "sfx", "broken", "missing"});
        std::vector<AudioSoundEntry> e = {Entry("snd_base", 101, 0), Entry("snd_g1", 101, 0), Entry("snd_g1b", 101, 1),
                                          Entry("snd_g2", 101, 0), Entry("snd_g3", 101, 0)};
        e[1].group = e[2].group = 1;
        e[3].group = 2;
        e[4].group = 3;
        WriteFile(dir + "/audiogroup1.dat", GroupFile({wav, wav}, 1));
        std::vector<uint8_t> broken = GroupFile({wav});
        // Byte 8 is the first letter of the "AUDO" tag, so the file opens but fails the format
        // check.
        broken[8] = 'X';
        WriteFile(dir + "/audiogroup2.dat", broken);
        Start(e, {wav});
    }
    void TearDown() override {
        zb::sys::DeleteTree(dir);
        AudioTest::TearDown();
    }
    std::string dir;
};

TEST_F(GroupTest, LoadPlayUnload) {
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    // Group 0 already counts as loaded, so there is nothing to start and the call returns false.
    EXPECT_FALSE(AudioGroup_LoadGroup(0));
    EXPECT_EQ(AudioGroup_LoadProgress(0), 100);
    EXPECT_EQ(AudioGroup_Name(1), "sfx");
    EXPECT_EQ(AudioGroup_Name(9), "<undefined>");
    // Sound 1 exists, but its group has no data yet, so the play is refused. The log is then
    // emptied so that the next check sees just the load's own line.
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0f, 0), -1);
    TakeLog();
    ASSERT_TRUE(AudioGroup_LoadGroup(1));
    EXPECT_EQ(TakeLog(), "Audio group 1 -> Loading...\n");
    // A second request while the first load is still pending is refused and logs nothing; the
    // later log check would show an extra line.
    EXPECT_FALSE(AudioGroup_LoadGroup(1));
    // Loading runs on another thread, so the test keeps ticking until the group reads as loaded.
    ASSERT_TRUE(WaitFor([&] {
        Audio_Tick();
        return AudioGroup_IsLoaded(1);
    }));
    EXPECT_EQ(TakeLog(), "Audio group 1 -> Loaded\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, 72);
    EXPECT_EQ(MapNum(events[0].map, "group_id"), 1.0);
    EXPECT_EQ(AudioGroup_LoadProgress(1), 100);
    int v = Audio_PlaySimpleSound(1, 1.0f, 1);
    EXPECT_TRUE(Audio_IsPlaying(v));
    EXPECT_EQ(Audio_State().sounds[2]->mixerBuffer, 0);  // its entry leaves the file: no data, no play
    EXPECT_TRUE(AudioGroup_Unload(1));
    // The voice stops counting as playing at once, but the group still waits for it: the first
    // tick logs no "Unloaded" line, although the progress already reads 0.
    EXPECT_FALSE(Audio_IsPlaying(v));
    Audio_Tick();
    EXPECT_EQ(AudioGroup_LoadProgress(1), 0);
    EXPECT_EQ(TakeLog(), "Audio group 1 -> Unloading...\n");
    Audio_Tick();  // the deferred stop ends the voice
    Audio_Tick();  // no voice of the group is left
    EXPECT_EQ(TakeLog(), "Audio group 1 -> Unloaded\n");
    // After an unload the buffer reads -1, unlike the 0 of sound 2, which had no data to begin
    // with.
    EXPECT_EQ(Audio_State().sounds[1]->mixerBuffer, -1);
    EXPECT_EQ(Audio_State().sounds[1]->data, nullptr);
}

TEST_F(GroupTest, MissingAndMalformedFiles) {
    TakeLog();
    // A missing file or a wrong tag is found inside the call itself: it returns false, and no
    // "Loading..." line comes before the error.
    EXPECT_FALSE(AudioGroup_LoadGroup(3));
    EXPECT_EQ(TakeLog(), "Failed to load audiogroup3.dat\n");
    EXPECT_FALSE(AudioGroup_IsLoaded(3));
    EXPECT_FALSE(AudioGroup_LoadGroup(2));
    EXPECT_EQ(TakeLog(), "Format error loading audiogroup2.dat\n");
    // Group 12 is outside the four named groups; group 2 exists but is not loaded, so there is
    // nothing to unload.
    EXPECT_FALSE(AudioGroup_LoadGroup(12));
    EXPECT_FALSE(AudioGroup_Unload(2));
}

// A loader thread that cannot be made is reported; the group stays unloaded, holds no data, and loads later.
TEST_F(GroupTest, ALoaderThatCannotStartIsReportedAndTheGroupLoadsLater) {
    TakeLog();
    // Makes one thread start fail. The count is used up by that attempt and reads 0 afterwards, so
    // the second load below can start its thread.
    g_CThreadFailStarts = 1;
    EXPECT_FALSE(AudioGroup_LoadGroup(1));
    EXPECT_EQ(g_CThreadFailStarts.load(), 0);
    EXPECT_EQ(errors, "audio_group_load: could not start the loader thread of audio group 1 (error 11)");
    // The group had already entered its loading state when the start failed, so the log shows it
    // going back to unloaded.
    EXPECT_EQ(TakeLog(), "Audio group 1 -> Loading...\nAudio group 1 -> Unloaded\n");
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_LoadProgress(1), 0);
    EXPECT_EQ(Audio_State().sounds[1]->data, nullptr);
    Audio_Tick();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(AudioGroup_LoadGroup(1));
    ASSERT_TRUE(WaitFor([&] {
        Audio_Tick();
        return AudioGroup_IsLoaded(1);
    }));
    EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySimpleSound(1, 1.0f, 1)));
}

// The loader thread decodes a group's decompress-on-load sounds: when the group reads as loaded (and its
// event is posted) their buffers exist, before any play.
TEST_F(AudioTest, GroupLoaderDecodesDecompressOnLoadSoundsBeforeTheGroupIsLoaded) {
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    const std::string dir = ::testing::TempDir() + "zb_groups_decode_" + std::to_string(::getpid());
    zb::sys::MakeDirectories(dir);
    LoadSave_SetGamePath(dir + "/data.win");
    WriteFile(dir + "/audiogroup1.dat", GroupFile({ReadFileBytes(TestOgg("mono_44100.ogg"))}));
    AudioGroup_Load({"audiogroup_default", "fx"});
    std::vector<AudioSoundEntry> e = {Entry("snd_fx", 103, 0)};
    e[0].group = 1;
    Start(e, {});
    AudioSound* s = Audio_State().sounds[0];
    // Starting the game does not decode this sound, because its data lies in a group that is not
    // loaded yet.
    EXPECT_EQ(s->mixerBuffer, 0);
    ASSERT_TRUE(AudioGroup_LoadGroup(1));
    ASSERT_TRUE(WaitFor([&] {
        Audio_Tick();
        return AudioGroup_IsLoaded(1);
    }));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_GT(s->mixerBuffer, 0) << "decoded by the loader";
    ALint size = 0;
    alGetBufferi(static_cast<ALuint>(s->mixerBuffer), AL_SIZE, &size);
    // 88200 bytes are 44100 samples of 16 bits, so the whole file was decoded and not just a first
    // part.
    EXPECT_EQ(size, 44100 * 2);
    EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySimpleSound(0, 1.0f, 0)));
    zb::sys::DeleteTree(dir);
}

TEST_F(AudioTest, RecordingHasNoDevices) {
    Start({}, {});
    EXPECT_EQ(Audio_GetRecorderCount(), 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(TakeLog(), "audio_start_recording: device 0 not available\n");
    // With no devices at all, index 0 is "not available" while 3 is "out of range", so the range
    // check does not use the device count. The info call words its errors differently for 0 and
    // -1.
    EXPECT_EQ(Audio_StartRecording(3), -1);
    EXPECT_EQ(TakeLog(), "audio_start_recording: device 3 out of range\n");
    AudioMap m;
    EXPECT_FALSE(Audio_GetRecorderInfo(0, &m));
    EXPECT_EQ(TakeLog(), "audio_get_recorder_info: device 0 no longer attached\n");
    EXPECT_FALSE(Audio_GetRecorderInfo(-1, &m));
    EXPECT_EQ(TakeLog(), "audio_get_recorder_info: device -1 not available\n");
    EXPECT_EQ(Audio_StopRecording(5), -1);
    EXPECT_EQ(TakeLog(), "audio_stop_recording : recorder 5 is not currently recording\n");
}

TEST_F(AudioTest, DebugDisplayFlags) {
    Start({}, {});
    std::vector<uint32_t> flags;
    Audio_Host().setDebugOverlayFlags = [&](uint32_t f) { flags.push_back(f); };
    Audio_SyncGroupDebug(0);
    EXPECT_EQ(Audio_State().ogg->debugSyncGroup, 0);
    Audio_SyncGroupDebug(-1);
    Audio_Debug(1);
    Audio_Debug(0);
    // The host gets a call for every change, with 0 when a display is switched off: group 0 gives
    // 32, -1 gives 0, and the debug switch gives 16 and then 0.
    EXPECT_EQ(flags, (std::vector<uint32_t>{32, 0, 16, 0}));
}

TEST(AudoList, EntriesThatLeaveTheDataAreEmpty) {
    std::vector<uint8_t> f(8, 0);  // the list starts at 8
    Put32(f, 4);
    // The count ends at byte 12 and four offsets take 16 more, so the first entry starts at 28.
    // Its length word and "abc" fill 7 bytes, which puts the last entry at 35.
    size_t first = f.size() + 16;
    Put32(f, static_cast<uint32_t>(first));
    Put32(f, 0);
    Put32(f, 0xFFFFFFF0u);
    Put32(f, static_cast<uint32_t>(first + 7));  // length runs past the end
    Put32(f, 3);
    f.insert(f.end(), {'a', 'b', 'c'});
    Put32(f, 100);
    std::vector<AudioBlob> out;
    ASSERT_TRUE(Audio_ParseAudoList(f.data(), f.size(), 8, &out));
    // A bad entry keeps its place as an empty blob, so the indexes of the entries after it do not
    // shift.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].length, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out[0].bytes), 3), "abc");
    EXPECT_EQ(out[1].bytes, nullptr);
    EXPECT_EQ(out[2].bytes, nullptr);
    EXPECT_EQ(out[3].bytes, nullptr);
    // Two bytes are left at this start, too few for the 4-byte count, so the whole list is
    // refused.
    EXPECT_FALSE(Audio_ParseAudoList(f.data(), f.size(), f.size() - 2, &out));
    // The bytes read as 0x40000000. Four bytes per offset would make 0x100000000, which is 0 in
    // 32-bit arithmetic, so a size check must not wrap.
    std::vector<uint8_t> huge = {0, 0, 0, 0x40};  // a count far beyond the data
    EXPECT_FALSE(Audio_ParseAudoList(huge.data(), huge.size(), 0, &out));
}
