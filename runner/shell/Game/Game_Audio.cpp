// Audio glue of the runner: the loaded sound chunks handed to the audio system, its start-up, ticks and end.
#include "runner/shell/Game/Game_Run.h"

#include "runner/shell/CommandLine.h"

#ifdef ZB_SHELL_HAS_SOUND
#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/shell/ErrorReport.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Builtins/Sound_Builtins.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/Sound_Main.h"

#include <string>
#include <vector>

namespace {
bool s_AudioOff = false;
bool s_NullDevice = false;

std::vector<AudioSoundEntry> SoundEntries() {
  std::vector<AudioSoundEntry> out;
  for (const SoundChunkRecord& r : SoundChunk_Records()) {
    AudioSoundEntry e;
    e.present = r.name != nullptr;
    if (e.present) {
      e.assetName = r.name;
      e.kind = r.kind;
      e.extension = r.extension ? r.extension : "";
      e.hasFileName = r.fileName != nullptr;
      e.fileName = r.fileName ? r.fileName : "";
      e.effects = r.effects;
      e.volume = r.volume;
      e.pitch = r.pitch;
      e.group = r.group;
      e.audioIndex = r.audioIndex;
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<AudioBlob> AudioBlobs() {
  std::vector<AudioBlob> out;
  for (const AudioDataRecord& r : AudioDataChunk_Records()) out.push_back(AudioBlob{r.data, r.length});
  return out;
}

// The "Sound_Prepare" step: the records of the game data go to the new or the legacy system first.
bool PrepareSounds() {
  AudioState& st = Audio_State();
  st.newAudio = g_Options.newAudio;
  st.noAudio = s_AudioOff;
  if (s_AudioOff || s_NullDevice) alcSetDeviceKind(ALCDeviceKind::Null);
  if (st.newAudio) {
    Audio_Load(SoundEntries());
    std::vector<std::string> groups;
    for (const char* name : AudioGroupChunk_Names()) groups.push_back(name ? name : "");
    AudioGroup_Load(groups);
    Audio_WAVs(AudioBlobs(), 0);
  } else {
    Sound_Init(SoundEntries());
    Wave_Init(AudioBlobs());
  }
  return Sound_Prepare();
}

}  // namespace

void GameAudio_Install(const CommandLine& cl) {
  // -noaudio switches the audio system off; -headless keeps it running on the null device.
  s_AudioOff = cl.sw.noAudio;
  s_NullDevice = cl.sw.headless;
  g_AssetServices.prepare.soundPrepare = PrepareSounds;
  g_AssetServices.prepare.audioOff = s_AudioOff;
}

void GameAudio_RegisterBuiltins() { Sound_RegisterBuiltins(); }

void GameAudio_Tick() {
  // One profiled call around both ticks while the profiler is on.
  Profiler_Push(Profiler::kStage, Profiler::kStageSoundTick);
  SoundHardware_Tick();
  Audio_Tick();
  Profiler_Pop();
}

void GameAudio_StopAll() { Audio_StopAll(true); }

void GameAudio_Shutdown() {
  SoundHardware_Quit();
  Sound_Shutdown();
}

#else

void GameAudio_Install(const CommandLine&) {}
void GameAudio_RegisterBuiltins() {}
void GameAudio_Tick() {}
void GameAudio_StopAll() {}
void GameAudio_Shutdown() {}

#endif
