// Legacy sound layer, MP3 music through the media-command stand-in, and the CD functions.
#include <cstdio>
#include <cstring>

#include "runner/sound/Sound_MCI.h"
#include "runner/sound/Sound_Main.h"
#include "tests/runner/sound/AudioFixture.h"

namespace {

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, stereo): a header and zeroed side information.
std::vector<uint8_t> SilentMp3(int frames) {
    std::vector<uint8_t> f;
    for (int i = 0; i < frames; ++i) {
        uint8_t h[4] = {0xFF, 0xFB, 0x90, 0x00};
        f.insert(f.end(), h, h + 4);
        // A frame is 144 * 128000 / 44100 = 417.96, cut to 417 bytes: 4 of header and 413 zeros.
        // At 1152 samples a frame, 60 frames last about 1.57 seconds.
        f.resize(f.size() + 413, 0);
    }
    return f;
}

// Runs the base fixture's setup, then hands the sound hardware over to the legacy layer. A test
// calls Prepare before it uses sounds, and TearDown gives the hardware back in the state the base
// fixture expects.
class LegacyTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        alutExit();  // the legacy layer starts the sound hardware itself
        Audio_State().newAudio = false;
        mp3 = ::testing::TempDir() + "zb_legacy_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mp3";
        FILE* f = fopen(mp3.c_str(), "wb");
        auto bytes = SilentMp3(60);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    void TearDown() override {
        // The tests' interpreters capture local variables by reference, and those are gone once
        // the test body ends. Clearing the hook first keeps the shutdown calls below from reaching
        // them.
        g_MCIInterpreter = nullptr;
        SoundHardware_Quit();
        MCI_Reset();  // the alias number and music volume outlive the sound hardware
        Sound_Shutdown();
        std::remove(mp3.c_str());
        ASSERT_TRUE(alutInit(nullptr, nullptr));  // the fixture's own teardown stops it again
        AudioTest::TearDown();
    }
    void Prepare(const std::vector<AudioSoundEntry>& entries, const std::vector<std::vector<uint8_t>>& files) {
        // AudioBlob holds a bare pointer, so the bytes are first copied into a member that
        // outlives this call. Changing blobs afterwards would leave the loaded list pointing at
        // freed memory.
        blobs = files;
        Sound_Init(entries);
        std::vector<AudioBlob> list;
        for (auto& b : blobs) list.push_back(AudioBlob{b.data(), static_cast<uint32_t>(b.size())});
        Wave_Init(list);
        Sound_Prepare();
        // The device is fetched last because the calls above start the hardware. Without a device
        // this is null, as in the no-audio test.
        device = dynamic_cast<ALCdevice_manual*>(alutGetDevice());
    }
    std::string mp3;
};

// Builds a sound entry for the legacy layer; index picks the blob in the list given to Prepare.
// Sounds with kind 0 get a sample, while kind 1 is music.
AudioSoundEntry Legacy(const std::string& name, uint32_t kind, const std::string& ext, int index) {
    AudioSoundEntry e;
    e.present = true;
    e.assetName = name;
    e.kind = kind;
    e.extension = ext;
    e.fileName = name + ext;
    e.audioIndex = index;
    e.group = 1;  // word 7: preload
    return e;
}

}  // namespace

TEST_F(LegacyTest, FourSourcesPerSample) {
    Prepare({Legacy("sfx", 0, ".wav", 0), Legacy("sfx", 0, ".wav", 0)},
            {MakeWav(std::vector<int16_t>(48000, 1000), 1, 48000)});
    // Both entries have the same name, and the search returns the first one.
    EXPECT_EQ(Sound_Find("sfx"), 0);
    EXPECT_EQ(Sound_GetName(5), "<undefined>");
    CSound* s = Sound_Get(0);
    ASSERT_GE(s->handle, 0);
    SoundSample* smp = Sound_SlotSample(s->handle);
    ASSERT_NE(smp, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Sound_Play(0, false));
    // The play position wraps after four sources: five plays leave it at 5 % 4 = 1.
    EXPECT_EQ(smp->nextSource, 1);  // the fifth play restarted the first source
    EXPECT_TRUE(Sound_IsPlaying(0));
    Sound_StopAll();
    EXPECT_FALSE(Sound_IsPlaying(0));
    EXPECT_FALSE(Sound_Play(9, false));
}

TEST_F(LegacyTest, VolumeReachesItsTargetAtTheNextTick) {
    Prepare({Legacy("sfx", 0, ".wav", 0)}, {MakeWav(std::vector<int16_t>(48000, 1000), 1, 48000)});
    // One tick brings the sample to its starting volume, so the checks below see just the change
    // made by Sound_Volume.
    SoundHardware_Tick();
    SoundSample* smp = Sound_SlotSample(Sound_Get(0)->handle);
    EXPECT_EQ(smp->volume, 1.0f);
    Sound_Volume(0, 0.5);
    // Sound_Volume sets a target and leaves the sample alone; the tick carries it over.
    EXPECT_EQ(smp->volume, 1.0f);
    SoundHardware_Tick();
    EXPECT_EQ(smp->volume, 0.5f);
    // At 10 frames a second a tick stands for 100 ms, so a fade of 300 ms ends after three ticks.
    fps = 10;
    Sound_Fade(0, 0.0, 300);  // three 100 ms frames
    for (int i = 0; i < 3; ++i) SoundHardware_Tick();
    EXPECT_NEAR(smp->volume, 0.0f, 1e-6);
    // The fade moves the sample's volume, while the sound keeps the 0.5 set before it.
    EXPECT_EQ(Sound_Get(0)->volume, 0.5);
}

TEST_F(LegacyTest, MusicKindsGetSlotsWithoutSamples) {
    // The three bytes are not valid audio, which does not matter here because no sample is made
    // from them.
    Prepare({Legacy("song", 1, ".ogg", 0)}, {std::vector<uint8_t>{1, 2, 3}});
    CSound* s = Sound_Get(0);
    ASSERT_GE(s->handle, 0);
    EXPECT_EQ(Sound_SlotSample(s->handle), nullptr);
    // A true result does not mean that something is heard: the sound exists, but without a sample
    // nothing plays.
    EXPECT_TRUE(Sound_Play(0, false));
    EXPECT_FALSE(Sound_IsPlaying(0));
}

// A sound added from a file keeps the file's bytes in its stream and loads its sample from them, also
// for the music kind, which a "SOND" entry leaves without a sample.
TEST_F(LegacyTest, SoundAddedFromAFileLoadsFromItsStream) {
    Prepare({}, {});
    const std::string name = "zb_legacy_added.wav";
    // The file is written to the folder where Sound_Add looks up the bare name.
    const std::string path = TestOgg(name);
    std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(4800, 700), 1, 48000);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(wav.data(), 1, wav.size(), f);
    fclose(f);
    // The 1 is the music kind. The list is empty, so the new sound gets index 0.
    int i = Sound_Add(name, 1, true);
    // Deleting the file right after the load shows that the checks below read the copy in memory,
    // and it cleans up even if one of them fails.
    std::remove(path.c_str());
    ASSERT_EQ(i, 0);
    CSound* s = Sound_Get(i);
    ASSERT_NE(s->stream, nullptr);
    ASSERT_EQ(s->stream->GetSize(), static_cast<int64_t>(wav.size()));
    EXPECT_EQ(std::memcmp(s->stream->GetMemory(), wav.data(), wav.size()), 0);
    EXPECT_EQ(s->fileName, name);
    EXPECT_EQ(s->extension, ".wav");
    SoundSample* smp = Sound_SlotSample(s->handle);
    ASSERT_NE(smp, nullptr);
    ALint size = 0;
    alGetBufferi(smp->buffer, AL_SIZE, &size);
    EXPECT_EQ(size, 4800 * 2);
    EXPECT_EQ(Sound_Add("zb_no_such_sound.wav", 0, true), -1);
}

TEST_F(LegacyTest, Mp3MusicThroughTheMixer) {
    Prepare({}, {});
    TakeLog();  // the loaders' own lines
    EXPECT_EQ(MP3_AliasNumber(), 0);
    MP3_Play(mp3, false);
    // Each play raises the number by one and opens its file under "MediaFile" plus that number.
    EXPECT_EQ(MP3_AliasNumber(), 1);
    EXPECT_TRUE(MP3_IsPlaying());
    EXPECT_EQ(MCI_Command("status MediaFile1 mode"), "playing");
    MP3_Play(mp3, true);
    EXPECT_EQ(MP3_AliasNumber(), 2);
    MP3_Stop();
    // Stopping closes the newest alias and sets the number back to 0, but it leaves MediaFile1
    // open.
    EXPECT_EQ(MP3_AliasNumber(), 0);
    EXPECT_EQ(MCI_Command("status MediaFile1 mode"), "playing");  // the first is still open
    EXPECT_EQ(MCI_Command("status MediaFile2 mode"), "");
    EXPECT_EQ(TakeLog(), "");
    // The number is back at 0, so the next play uses MediaFile1 again. If the old file were still
    // open under that name, the later commands would reach it and the expected "not open" errors
    // would be missing.
    MCI_Command("close MediaFile1");
    MP3_Play("/nonexistent/x.mp3", false);
    // A failed open does not end the sequence: all five commands are sent and each logs its own
    // error. The volume appears as given and, in brackets, scaled by 1000.
    EXPECT_EQ(TakeLog(),
              "error opening mp3 file /nonexistent/x.mp3 - The file could not be opened or decoded.\n"
              "error opening set file time format for /nonexistent/x.mp3 - The device or alias is not open.\n"
              "error opening set file seek exactly for /nonexistent/x.mp3 - The device or alias is not open.\n"
              "error playing file for /nonexistent/x.mp3 - The device or alias is not open.\n"
              "error setting mp3 volume to 1(1000) - The device or alias is not open.\n");
}

TEST_F(LegacyTest, CommandsAreInterpretedNeverRun) {
    Prepare({}, {});
    std::string reply = "x";
    // An unknown command returns a nonzero code and empties the reply, which held "x" before.
    EXPECT_NE(MCI_SendString("rm -rf /tmp/zb", &reply), 0u);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(MCI_GetErrorString(MCI_SendString("open cdaudio", nullptr)), "There is no CD audio drive.");
    EXPECT_EQ(MCI_GetErrorString(MCI_SendString("$(touch /tmp/zb)", nullptr)), "The command is not known.");
    EXPECT_EQ(CD_Present(), 0);
    EXPECT_EQ(CD_Number(), 0);
    EXPECT_EQ(CD_TrackPosition(), 0);
}

TEST_F(LegacyTest, MusicPathsVolumeAndMidiNames) {
    Prepare({Legacy("theme", 0, ".mid", 0)}, {std::vector<uint8_t>{1}});
    std::vector<std::string> sent;
    // The hook replaces the built-in interpreter and records what is sent. It must accept a null
    // reply pointer, and returning 0 means success.
    g_MCIInterpreter = [&](const std::string& c, std::string* r) {
        sent.push_back(c);
        if (r) *r = "playing";
        return 0u;
    };
    MP3_SetMusicVolume(0.5f);
    MP3_Play("music/song.mp3", false);
    // One play sends five commands: open, two settings, play and volume. The volume of 0.5 set
    // before is sent as 500.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "open \"" + TestOgg("music/song.mp3") + "\" type mpegvideo alias MediaFile1");
    EXPECT_EQ(sent[3], "play MediaFile1");
    EXPECT_EQ(sent[4], "setaudio MediaFile1 volume to 500");
    sent.clear();
    MP3_Play("\\abs\\song.mp3", true);
    // A path that begins with a backslash counts as absolute and is passed on unchanged, while the
    // relative one above got the game folder in front.
    EXPECT_EQ(sent[0], "open \"\\abs\\song.mp3\" type mpegvideo alias MediaFile2");
    EXPECT_EQ(sent[3], "play MediaFile2 repeat");
    sent.clear();
    Sound_Play(0, false);  // theme.mid plays theme.mp3 under the next alias
    EXPECT_EQ(sent[0], "open \"" + TestOgg("theme.mp3") + "\" type mpegvideo alias MediaFile3");
}

TEST_F(LegacyTest, CdFunctionsWithADrive) {
    Prepare({}, {});
    std::vector<std::string> sent;
    std::string mode = "stopped";
    g_MCIInterpreter = [&](const std::string& c, std::string* r) {
        sent.push_back(c);
        if (!r) return 0u;
        if (c == "status cdaudio media present") *r = "true";
        else if (c == "status cdaudio number of tracks") *r = "12";
        else if (c == "status cdaudio mode") *r = mode;
        else if (c == "status cdaudio position") *r = "02:03:15:40";
        else *r = "";
        return 0u;
    };
    // The position reads track 2, 3 minutes, 15 seconds, 40 frames. The result is (3 * 60 + 15) *
    // 1000 = 195000 ms within the track; the frames are dropped.
    EXPECT_EQ(CD_TrackPosition(), 195000);
    EXPECT_EQ(CD_Track(), 2);
    // Any drive that reports "stopped" counts as paused here.
    EXPECT_EQ(CD_Paused(), 1);
    EXPECT_EQ(CD_Number(), 12);
    sent.clear();
    // The first track lies after the last, so the time format is the final command and no play
    // follows it.
    CD_Play(3, 2);
    EXPECT_EQ(sent.back(), "set cdaudio time format tmsf wait");
    sent.clear();
    // Track 0 is raised to 1, and 99 is beyond the 12 tracks, so the command has no "to" part and
    // runs to the end of the disc.
    CD_Play(0, 99);
    EXPECT_EQ(sent.back(), "play cdaudio from 1");
    CD_Play(2, 5);
    // The end position is where playing stops, so track 5 is heard in full by naming the start of
    // track 6.
    EXPECT_EQ(sent.back(), "play cdaudio from 2 to 6");
    mode = "playing";
    sent.clear();
    CD_SetTrackPosition(125500);
    // 125500 ms are 125 whole seconds, or 2 minutes and 5 seconds; the half second is dropped. The
    // leading 2 is the current track from the position reply, and the time format is restored
    // afterwards.
    EXPECT_EQ(sent[sent.size() - 2], "play cdaudio from 2:2:5");
    EXPECT_EQ(sent.back(), "set cdaudio time format tmsf");
    EXPECT_EQ(MCI_Command("status cdaudio mode"), "playing");
}

// Under the no-audio switch the sound hardware does nothing: no device opens, nothing loads or plays, and a
// media command that needs the output answers that there is none.
TEST_F(LegacyTest, NoAudioOpensNoDevice) {
    // The switch must be set before Prepare, which would otherwise open the device.
    Audio_State().noAudio = true;
    Prepare({Legacy("sfx", 0, ".wav", 0)}, {MakeWav(std::vector<int16_t>(100, 1), 1, 48000)});
    EXPECT_EQ(alutGetDevice(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(Audio_State().newAudio);
    EXPECT_EQ(Sound_Get(0)->handle, 0);
    // The handle is 0 although nothing was loaded, so a handle alone does not prove that there is
    // a sample.
    EXPECT_EQ(Sound_SlotSample(0), nullptr);  // nothing is loaded
    EXPECT_TRUE(Sound_Play(0, false));
    EXPECT_FALSE(Sound_IsPlaying(0));
    // The file exists on disk, so this error comes from the closed output and not from the open
    // itself.
    EXPECT_EQ(MCI_GetErrorString(MCI_SendString("open \"" + mp3 + "\" type mpegvideo alias a", nullptr)),
              "The sound output is not started.");
    // Tick and quit must both cope with hardware that was never started, since the game loop calls
    // them regardless.
    SoundHardware_Tick();
    SoundHardware_Quit();
    EXPECT_EQ(alutGetDevice(), nullptr);
    // The switch is global state. It is put back here because TearDown starts the hardware again
    // and requires that to succeed.
    alcSetDeviceKind(ALCDeviceKind::Manual);
    Audio_State().noAudio = false;
}
