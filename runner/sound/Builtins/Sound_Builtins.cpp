// The sound family of built-ins: legacy sound_*, cd_*, MCI_command and the audio_* functions.
#include "runner/sound/Builtins/Sound_Builtins.h"

#include <cmath>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/SoundDebug.h"
#include "runner/sound/Sound_MCI.h"
#include "runner/sound/Sound_Main.h"

namespace {

// Binds script function names to the sound engine. A handler converts its script arguments by
// position with I, R, F, RF or S, calls one Sound_, CD_, MCI_, Audio_ or AudioGroup_ operation,
// and writes the answer through SetReal, SetText, SetMask or SetMap. Two shared switches in
// Audio_State() decide whether the call happens: noAudio stops the audio_* handlers that carry the
// guard, and either noAudio or newAudio stops most legacy ones. A handler stopped this way leaves
// its result as it came in. kTable ties names to handlers, and Sound_RegisterBuiltins hands it to
// the runtime.
#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
// Casting to void quiets unused-parameter warnings and has no effect at run time, so it also
// stands in handlers that go on to read their arguments. It ends without a semicolon, which the
// place of use supplies.
#define UNUSED_ARGS (void)result, (void)argc, (void)args

// These short forms take the argument array, the count the script passed and the zero-based
// position. Passing the count along lets the Arg_ functions know how many arguments there really
// are.
int I(RValue* a, int32_t n, int k) { return Arg_GetInt32(a, n, k); }
double R(RValue* a, int32_t n, int k) { return Arg_GetReal(a, n, k); }
// Unlike RF, this adds no check of its own: whatever Arg_GetFloat returns goes straight to the
// operation. Gains, pitches and track positions of sounds and groups use it, while positions,
// velocities and emitter settings use RF.
float F(RValue* a, int32_t n, int k) { return Arg_GetFloat(a, n, k); }
const char* S(RValue* a, int32_t n, int k) { return Arg_GetString(a, n, k); }
// A real argument narrowed to the float the operation takes; one that does not fit gives 0.
float RF(RValue* a, int32_t n, int k) {
    // Reads the full double first and narrows it here, so the test below sees the narrowed value.
    // The largest float is about 3.4e38, so 1e39 becomes infinity and gives 0, as does NaN, while
    // 0.1 merely loses precision.
    float f = static_cast<float>(R(a, n, k));
    return std::isfinite(f) ? f : 0.0f;
}

// The slot is cleared before the assignment so that nothing it held earlier survives under the new
// number. Yes-or-no answers also come through here, as 1.0 or 0.0.
void SetReal(RValue& r, double v) {
    RValue_Clear(&r);
    r = RValue_Real(v);
}
// The text travels as a C string, so it ends at the first zero byte even if the std::string is
// longer.
void SetText(RValue& r, const std::string& t) { RValue::SetString(&r, t.c_str()); }
// A double holds every 32-bit unsigned value exactly, so a mask with all bits set reaches the
// script as 4294967295 and not as -1.
void SetMask(RValue& r, uint32_t m) { SetReal(r, static_cast<double>(m)); }
// The map is created only when the query succeeded. On failure the script gets -1 and no map
// exists that it would have to destroy.
void SetMap(RValue& r, bool ok, const AudioMap& m) { SetReal(r, ok ? Audio_Host().createDsMap(m) : -1.0); }

// Looks at noAudio alone, so the audio_* handlers still run when newAudio is false.
bool Off() { return Audio_State().noAudio; }
// Either switch silences the legacy family: noAudio because nothing should sound, newAudio because
// the audio_* functions are then in charge.
bool LegacyOff() { return Audio_State().noAudio || Audio_State().newAudio; }
// Reported with its call stack; the game carries on.
void Missing() {
    // The hook is a function pointer that may be unset; in that case the missing sound goes
    // unreported.
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("Sound does not exist.", 0);
}

// ---- Legacy sound ----

BUILTIN(F_SoundPlay) { UNUSED_ARGS; if (!LegacyOff() && !Sound_Play(I(args, argc, 0), false)) Missing(); }
// The second argument to Sound_Play is the only difference from sound_play. The && order matters
// here and in the handlers below: with the legacy family off, the argument is not converted, the
// sound is not looked up, and no missing sound is reported.
BUILTIN(F_SoundLoop) { UNUSED_ARGS; if (!LegacyOff() && !Sound_Play(I(args, argc, 0), true)) Missing(); }
BUILTIN(F_SoundStop) { UNUSED_ARGS; if (!LegacyOff() && !Sound_Stop(I(args, argc, 0))) Missing(); }
BUILTIN(F_SoundStopAll) { UNUSED_ARGS; if (!LegacyOff()) Sound_StopAll(); }
// Returns before writing when the legacy family is off, so the script then sees the value the
// caller placed in result, not a 0 from here.
BUILTIN(F_SoundIsPlaying) {
    if (LegacyOff()) return;
    SetReal(result, Sound_IsPlaying(I(args, argc, 0)) ? 1.0 : 0.0);
}
BUILTIN(F_SoundVolume) { UNUSED_ARGS; if (!LegacyOff() && !Sound_Volume(I(args, argc, 0), R(args, argc, 1))) Missing(); }
BUILTIN(F_SoundFade) {
    UNUSED_ARGS;
    // The third argument is read as an integer, so the conversion to a whole number happens before
    // Sound_Fade sees it.
    if (!LegacyOff() && !Sound_Fade(I(args, argc, 0), R(args, argc, 1), I(args, argc, 2))) Missing();
}
// Shared by sound_pan, the sound_effect_* names and sound_3d_set_sound_position. Only the sound
// index is read; the remaining arguments are accepted and ignored. What a script can notice is the
// report when Sound_Touch fails.
BUILTIN(F_SoundTouch) { UNUSED_ARGS; if (!LegacyOff() && !Sound_Touch(I(args, argc, 0))) Missing(); }
// Same as F_SoundTouch except that it tests noAudio alone, so with newAudio set it still calls
// Sound_Touch and can still report a missing sound. The velocity, distance and cone names use it,
// while sound_3d_set_sound_position does not.
BUILTIN(F_SoundTouchNoAudioOnly) { UNUSED_ARGS; if (!Off() && !Sound_Touch(I(args, argc, 0))) Missing(); }
// Keeps sound_background_tempo and sound_set_search_directory callable, so that scripts naming
// them still find a function. Neither arguments nor result are touched.
BUILTIN(F_SoundNothing) { UNUSED_ARGS; }
// Takes no sound index, so there is nothing that could be missing and nothing to report.
BUILTIN(F_SoundGlobalVolume) { UNUSED_ARGS; if (!LegacyOff()) Sound_GlobalVolume(F(args, argc, 0)); }

// ---- CD audio and media commands (run whatever the switches say) ----

BUILTIN(F_CdInit) { UNUSED_ARGS; CD_Init(); }
// UNUSED_ARGS would also list result, which is used here, so only the two idle parameters are
// cast.
BUILTIN(F_CdPresent) { SetReal(result, CD_Present()); (void)argc, (void)args; }
BUILTIN(F_CdNumber) { SetReal(result, CD_Number()); (void)argc, (void)args; }
BUILTIN(F_CdPlaying) { SetReal(result, CD_Playing()); (void)argc, (void)args; }
BUILTIN(F_CdPaused) { SetReal(result, CD_Paused()); (void)argc, (void)args; }
BUILTIN(F_CdTrack) { SetReal(result, CD_Track()); (void)argc, (void)args; }
BUILTIN(F_CdLength) { SetReal(result, CD_Length()); (void)argc, (void)args; }
BUILTIN(F_CdTrackLength) { SetReal(result, CD_TrackLength(I(args, argc, 0))); }
BUILTIN(F_CdPosition) { SetReal(result, CD_Position()); (void)argc, (void)args; }
BUILTIN(F_CdTrackPosition) { SetReal(result, CD_TrackPosition()); (void)argc, (void)args; }
BUILTIN(F_CdPlay) { UNUSED_ARGS; CD_Play(I(args, argc, 0), I(args, argc, 1)); }
BUILTIN(F_CdStop) { UNUSED_ARGS; CD_Stop(); }
BUILTIN(F_CdPause) { UNUSED_ARGS; CD_Pause(); }
BUILTIN(F_CdResume) { UNUSED_ARGS; CD_Resume(); }
BUILTIN(F_CdSetPosition) { UNUSED_ARGS; CD_SetPosition(I(args, argc, 0)); }
BUILTIN(F_CdSetTrackPosition) { UNUSED_ARGS; CD_SetTrackPosition(I(args, argc, 0)); }
BUILTIN(F_CdOpenDoor) { UNUSED_ARGS; CD_OpenDoor(); }
BUILTIN(F_CdCloseDoor) { UNUSED_ARGS; CD_CloseDoor(); }
// Hands the command text over unchanged and returns the reply as a string, which may be a number
// in text form that the script has to convert.
BUILTIN(F_MciCommand) { SetText(result, MCI_Command(S(args, argc, 0))); }

// ---- Audio: listener, emitters, falloff and masks ----

#define AUDIO_GUARD \
    if (Off()) return

// The leading 0 selects listener 0, because this older form has no listener argument. The guard is
// a bare return, so it must stand before the first call into the audio system.
BUILTIN(F_ListenerPosition) { UNUSED_ARGS; AUDIO_GUARD; Audio_ListenerPosition(0, RF(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2)); }
BUILTIN(F_ListenerVelocity) { UNUSED_ARGS; AUDIO_GUARD; Audio_ListenerVelocity(0, RF(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2)); }
BUILTIN(F_ListenerOrientation) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    // All six components belong to one call, so the orientation is never left half updated between
    // two calls.
    Audio_ListenerOrientation(0, RF(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3), RF(args, argc, 4),
                              RF(args, argc, 5));
}
// The form with an explicit listener: the index takes position 0 and pushes each coordinate up by
// one compared with F_ListenerPosition. The velocity and orientation pairs shift in the same way.
BUILTIN(F_ListenerSetPosition) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_ListenerPosition(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3));
}
BUILTIN(F_ListenerSetVelocity) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_ListenerVelocity(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3));
}
BUILTIN(F_ListenerSetOrientation) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_ListenerOrientation(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3), RF(args, argc, 4),
                              RF(args, argc, 5), RF(args, argc, 6));
}
BUILTIN(F_ListenerGetData) {
    AUDIO_GUARD;
    AudioMap m;
    // The query fills the local map and reports success separately. SetMap looks at the flag
    // first, so the contents of m do not matter after a failure.
    bool ok = Audio_ListenerGetData(I(args, argc, 0), &m);
    SetMap(result, ok, m);
}
// Always addresses listener 0; F_SetMasterGain is the same operation with the listener chosen by
// the script.
BUILTIN(F_MasterGain) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetMasterGain(0, RF(args, argc, 0)); }
BUILTIN(F_SetMasterGain) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetMasterGain(I(args, argc, 0), RF(args, argc, 1)); }
BUILTIN(F_GetMasterGain) { AUDIO_GUARD; SetReal(result, Audio_GetMasterGain(I(args, argc, 0))); }
// The number returned is what the script passes as the first argument to the other emitter
// functions.
BUILTIN(F_EmitterCreate) { AUDIO_GUARD; SetReal(result, Audio_EmitterCreate()); (void)argc, (void)args; }
BUILTIN(F_EmitterFree) { UNUSED_ARGS; AUDIO_GUARD; Audio_EmitterFree(I(args, argc, 0)); }
BUILTIN(F_EmitterExists) { AUDIO_GUARD; SetReal(result, Audio_EmitterExists(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_EmitterPosition) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_EmitterPosition(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3));
}
BUILTIN(F_EmitterVelocity) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_EmitterVelocity(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3));
}
BUILTIN(F_EmitterGain) { UNUSED_ARGS; AUDIO_GUARD; Audio_EmitterGain(I(args, argc, 0), RF(args, argc, 1)); }
BUILTIN(F_EmitterPitch) { UNUSED_ARGS; AUDIO_GUARD; Audio_EmitterPitch(I(args, argc, 0), RF(args, argc, 1)); }
BUILTIN(F_EmitterFalloff) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_EmitterFalloff(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2), RF(args, argc, 3));
}
BUILTIN(F_EmitterGetGain) {
    AUDIO_GUARD;
    AudioEmitter* e = Audio_GetEmitter(I(args, argc, 0));
    // An emitter that cannot be found reads as gain 0, which a script cannot tell from a silenced
    // one; audio_emitter_exists answers that question.
    SetReal(result, e ? e->gain : 0.0);
}
BUILTIN(F_EmitterGetPitch) {
    AUDIO_GUARD;
    AudioEmitter* e = Audio_GetEmitter(I(args, argc, 0));
    // The fallback is 1.0 here and not 0, since 1 is the pitch that leaves a sound unchanged.
    SetReal(result, e ? e->pitch : 1.0);
}
// One body serves six getters. The table instantiates it with 0 to 5: 0, 1 and 2 are position x, y
// and z, and 3, 4 and 5 are velocity x, y and z. Another value would index outside the three
// components.
template <int kField>
BUILTIN(F_EmitterGetCoord) {
    AUDIO_GUARD;
    AudioEmitter* e = Audio_GetEmitter(I(args, argc, 0));
    double v = 0.0;
    // With kField 4 the first test fails and velocity[4 - 3], the y component, is read. For kField
    // 0 the velocity branch is not evaluated, so its index of -3 is never used. Without an emitter
    // v stays 0.
    if (e) v = kField < 3 ? e->position[kField] : e->velocity[kField - 3];
    SetReal(result, v);
}
BUILTIN(F_PlaySoundOn) {
    AUDIO_GUARD;
    SetReal(result, Audio_PlaySound(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), RF(args, argc, 3)));
}
BUILTIN(F_FalloffSetModel) { UNUSED_ARGS; AUDIO_GUARD; Audio_FalloffSetModel(I(args, argc, 0)); }
BUILTIN(F_SoundGetListenerMask) { AUDIO_GUARD; SetMask(result, Audio_SoundGetListenerMask(I(args, argc, 0))); }
BUILTIN(F_SoundSetListenerMask) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    // The argument is read as a signed integer and its bits are reinterpreted, so -1 selects all
    // 32 bits. SetMask later reports that same mask as 4294967295.
    Audio_SoundSetListenerMask(I(args, argc, 0), static_cast<uint32_t>(I(args, argc, 1)));
}
BUILTIN(F_EmitterGetListenerMask) { AUDIO_GUARD; SetMask(result, Audio_EmitterGetListenerMask(I(args, argc, 0))); }
BUILTIN(F_EmitterSetListenerMask) {
    UNUSED_ARGS;
    AUDIO_GUARD;
    Audio_EmitterSetListenerMask(I(args, argc, 0), static_cast<uint32_t>(I(args, argc, 1)));
}
BUILTIN(F_GetListenerMask) { AUDIO_GUARD; SetMask(result, Audio_GetListenerMask()); (void)argc, (void)args; }
BUILTIN(F_SetListenerMask) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetListenerMask(static_cast<uint32_t>(I(args, argc, 0))); }
BUILTIN(F_GetListenerInfo) {
    AUDIO_GUARD;
    AudioMap m;
    bool ok = Audio_GetListenerInfo(I(args, argc, 0), &m);
    SetMap(result, ok, m);
}
// The count is a constant and does not come from the audio system. With noAudio set even this is
// not written.
BUILTIN(F_GetListenerCount) { AUDIO_GUARD; SetReal(result, 1.0); (void)argc, (void)args; }

// ---- Audio: playing and controlling ----

BUILTIN(F_AudioSystem) { AUDIO_GUARD; SetReal(result, Audio_State().newAudio ? 1.0 : 0.0); (void)argc, (void)args; }
BUILTIN(F_PlaySound) {
    AUDIO_GUARD;
    SetReal(result, Audio_PlaySimpleSound(I(args, argc, 0), RF(args, argc, 1), I(args, argc, 2)));
}
// Position 0 is the sound, 1 to 6 are floats, 7 is an integer and 8 a float. The integer sits
// between floats, so moving an argument means changing its reader as well as its index.
BUILTIN(F_PlaySoundAt) {
    AUDIO_GUARD;
    SetReal(result, Audio_PlaySoundAt(I(args, argc, 0), RF(args, argc, 1), RF(args, argc, 2),
                                      RF(args, argc, 3), RF(args, argc, 4),
                                      RF(args, argc, 5), RF(args, argc, 6),
                                      I(args, argc, 7), RF(args, argc, 8)));
}
BUILTIN(F_StopSound) { UNUSED_ARGS; AUDIO_GUARD; Audio_StopSound(I(args, argc, 0)); }
BUILTIN(F_PauseSound) { UNUSED_ARGS; AUDIO_GUARD; Audio_PauseSound(I(args, argc, 0)); }
BUILTIN(F_ResumeSound) { UNUSED_ARGS; AUDIO_GUARD; Audio_ResumeSound(I(args, argc, 0)); }
BUILTIN(F_PauseAll) { UNUSED_ARGS; AUDIO_GUARD; Audio_PauseAll(); }
BUILTIN(F_ResumeAll) { UNUSED_ARGS; AUDIO_GUARD; Audio_ResumeAll(); }
BUILTIN(F_StopAll) { UNUSED_ARGS; AUDIO_GUARD; Audio_StopAll(false); }
BUILTIN(F_IsPlaying) { AUDIO_GUARD; SetReal(result, Audio_IsPlaying(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_IsPaused) { AUDIO_GUARD; SetReal(result, Audio_IsPaused(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_Exists) { AUDIO_GUARD; SetReal(result, Audio_Exists(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_GetType) { AUDIO_GUARD; SetReal(result, Audio_GetType(I(args, argc, 0))); }
BUILTIN(F_SoundGain) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetSoundGain(I(args, argc, 0), F(args, argc, 1), I(args, argc, 2)); }
BUILTIN(F_SoundPitch) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetPitch(I(args, argc, 0), F(args, argc, 1)); }
BUILTIN(F_SoundGetGain) { AUDIO_GUARD; SetReal(result, Audio_GetGain(I(args, argc, 0))); }
BUILTIN(F_SoundGetPitch) { AUDIO_GUARD; SetReal(result, Audio_GetPitch(I(args, argc, 0))); }
BUILTIN(F_SoundLength) { AUDIO_GUARD; SetReal(result, Audio_GetLength(I(args, argc, 0))); }
BUILTIN(F_GetName) { AUDIO_GUARD; SetText(result, Audio_GetName(I(args, argc, 0))); }
BUILTIN(F_SetTrackPos) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetTrackPos(I(args, argc, 0), F(args, argc, 1)); }
BUILTIN(F_GetTrackPos) { AUDIO_GUARD; SetReal(result, Audio_GetTrackPos(I(args, argc, 0))); }
BUILTIN(F_ChannelNum) { UNUSED_ARGS; AUDIO_GUARD; Audio_SetChannelCount(I(args, argc, 0)); }
// The music functions only write a log line. They stay registered so that scripts calling them
// keep running, and their arguments are not read.
BUILTIN(F_PlayMusic) { UNUSED_ARGS; AUDIO_GUARD; Sound_Log("audio_play_music :: deprecated function\n"); }
BUILTIN(F_StopMusic) { UNUSED_ARGS; AUDIO_GUARD; Sound_Log("audio_stop_music :: deprecated function\n"); }
BUILTIN(F_PauseMusic) { UNUSED_ARGS; AUDIO_GUARD; Sound_Log("audio_pause_music :: deprecated function\n"); }
BUILTIN(F_ResumeMusic) { UNUSED_ARGS; AUDIO_GUARD; Sound_Log("audio_resume_music :: deprecated function\n"); }
BUILTIN(F_MusicIsPlaying) {
    AUDIO_GUARD;
    Sound_Log("audio_music_is_playing :: deprecated function\n");
    // The one music function that answers writes 0 explicitly, so a script waiting for music to
    // end does not wait forever on a leftover value.
    SetReal(result, 0.0);
    (void)argc, (void)args;
}
BUILTIN(F_MusicGain) { UNUSED_ARGS; AUDIO_GUARD; Sound_Log("audio_music_gain :: deprecated function\n"); }

// ---- Audio groups, buffer sounds, queues, streams ----

BUILTIN(F_GroupLoad) { AUDIO_GUARD; SetReal(result, AudioGroup_LoadGroup(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_GroupUnload) { AUDIO_GUARD; SetReal(result, AudioGroup_Unload(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_GroupIsLoaded) { AUDIO_GUARD; SetReal(result, AudioGroup_IsLoaded(I(args, argc, 0)) ? 1.0 : 0.0); }
// The progress is passed on as AudioGroup_LoadProgress gives it, without being reduced to 1 or 0
// like the other group answers.
BUILTIN(F_GroupLoadProgress) { AUDIO_GUARD; SetReal(result, AudioGroup_LoadProgress(I(args, argc, 0))); }
BUILTIN(F_GroupName) { AUDIO_GUARD; SetText(result, AudioGroup_Name(I(args, argc, 0))); }
BUILTIN(F_GroupStopAll) { UNUSED_ARGS; AUDIO_GUARD; AudioGroup_StopAll(I(args, argc, 0)); }
BUILTIN(F_GroupSetGain) { UNUSED_ARGS; AUDIO_GUARD; AudioGroup_SetGain(I(args, argc, 0), F(args, argc, 1), I(args, argc, 2)); }
BUILTIN(F_CreateBufferSound) {
    AUDIO_GUARD;
    SetReal(result, Audio_CreateBufferSound(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3),
                                            I(args, argc, 4), I(args, argc, 5)));
}
BUILTIN(F_FreeBufferSound) { AUDIO_GUARD; SetReal(result, Audio_FreeBufferSound(I(args, argc, 0))); }
BUILTIN(F_CreatePlayQueue) {
    AUDIO_GUARD;
    SetReal(result, Audio_CreatePlayQueue(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2)));
}
BUILTIN(F_FreePlayQueue) { AUDIO_GUARD; SetReal(result, Audio_FreePlayQueue(I(args, argc, 0))); }
BUILTIN(F_QueueSound) {
    AUDIO_GUARD;
    SetReal(result, Audio_QueueSound(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3)));
}
BUILTIN(F_CreateStream) { AUDIO_GUARD; SetReal(result, Audio_CreateStream(S(args, argc, 0))); }
BUILTIN(F_DestroyStream) { AUDIO_GUARD; SetReal(result, Audio_DestroyStream(I(args, argc, 0))); }

// ---- Sync groups, recording, debug ----

BUILTIN(F_StartRecording) { AUDIO_GUARD; SetReal(result, Audio_StartRecording(I(args, argc, 0))); }
// Carries no guard, unlike F_StartRecording, so the stop request goes through and result is
// written even while noAudio is set.
BUILTIN(F_StopRecording) { SetReal(result, Audio_StopRecording(I(args, argc, 0))); }
BUILTIN(F_GetRecorderCount) { AUDIO_GUARD; SetReal(result, Audio_GetRecorderCount()); (void)argc, (void)args; }
BUILTIN(F_GetRecorderInfo) {
    AUDIO_GUARD;
    AudioMap m;
    bool ok = Audio_GetRecorderInfo(I(args, argc, 0), &m);
    SetMap(result, ok, m);
}
BUILTIN(F_CreateSyncGroup) { AUDIO_GUARD; SetReal(result, Audio_CreateSyncGroup(I(args, argc, 0))); }
BUILTIN(F_DestroySyncGroup) { UNUSED_ARGS; AUDIO_GUARD; Audio_DestroySyncGroup(I(args, argc, 0)); }
// The two integers are passed in script order, and the result is whatever number
// Audio_PlayInSyncGroup returns. The group must come from audio_create_sync_group first, and
// audio_start_sync_group is a separate call.
BUILTIN(F_PlayInSyncGroup) { AUDIO_GUARD; SetReal(result, Audio_PlayInSyncGroup(I(args, argc, 0), I(args, argc, 1))); }
BUILTIN(F_StartSyncGroup) { UNUSED_ARGS; AUDIO_GUARD; Audio_StartSyncGroup(I(args, argc, 0)); }
BUILTIN(F_PauseSyncGroup) { UNUSED_ARGS; AUDIO_GUARD; Audio_PauseSyncGroup(I(args, argc, 0)); }
BUILTIN(F_ResumeSyncGroup) { UNUSED_ARGS; AUDIO_GUARD; Audio_ResumeSyncGroup(I(args, argc, 0)); }
BUILTIN(F_StopSyncGroup) { UNUSED_ARGS; AUDIO_GUARD; Audio_StopSyncGroup(I(args, argc, 0)); }
BUILTIN(F_SyncGroupTrackPos) { AUDIO_GUARD; SetReal(result, Audio_SyncGroupGetTrackPos(I(args, argc, 0))); }
BUILTIN(F_SyncGroupDebug) { UNUSED_ARGS; AUDIO_GUARD; Audio_SyncGroupDebug(I(args, argc, 0)); }
BUILTIN(F_SyncGroupIsPlaying) { AUDIO_GUARD; SetReal(result, Audio_SyncGroupIsPlaying(I(args, argc, 0)) ? 1.0 : 0.0); }
BUILTIN(F_AudioDebug) { UNUSED_ARGS; AUDIO_GUARD; Audio_Debug(I(args, argc, 0)); }

// One row of the registration table. Here argc is the declared number of arguments, not the count
// of an actual call that a handler receives under the same name.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
    // Handed to Function_Add unchanged; no handler reads it.
    uint8_t flag;
};

// Rows are registered from top to bottom, so their order is the order of registration. The
// argument count must exceed the highest position the handler reads: audio_play_sound_at declares
// 9 and reads 0 to 8. It may be larger than needed, as with sound_effect_chorus, which declares 8
// while F_SoundTouch reads one.
const Entry kTable[] = {
    {"sound_play", F_SoundPlay, 1, 0},
    {"sound_loop", F_SoundLoop, 1, 0},
    {"sound_stop", F_SoundStop, 1, 0},
    {"sound_stop_all", F_SoundStopAll, 0, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1, 0},
    {"sound_volume", F_SoundVolume, 2, 0},
    {"sound_fade", F_SoundFade, 3, 0},
    {"sound_pan", F_SoundTouch, 2, 0},
    {"sound_background_tempo", F_SoundNothing, 1, 0},
    {"sound_global_volume", F_SoundGlobalVolume, 1, 0},
    {"sound_set_search_directory", F_SoundNothing, 1, 0},
    {"sound_effect_set", F_SoundTouch, 2, 1},
    {"sound_effect_chorus", F_SoundTouch, 8, 1},
    {"sound_effect_compressor", F_SoundTouch, 7, 1},
    {"sound_effect_echo", F_SoundTouch, 6, 1},
    {"sound_effect_flanger", F_SoundTouch, 8, 1},
    {"sound_effect_gargle", F_SoundTouch, 3, 1},
    {"sound_effect_equalizer", F_SoundTouch, 4, 1},
    {"sound_effect_reverb", F_SoundTouch, 5, 1},
    {"sound_3d_set_sound_position", F_SoundTouch, 4, 1},
    {"sound_3d_set_sound_velocity", F_SoundTouchNoAudioOnly, 4, 1},
    {"sound_3d_set_sound_distance", F_SoundTouchNoAudioOnly, 3, 1},
    {"sound_3d_set_sound_cone", F_SoundTouchNoAudioOnly, 7, 1},
    {"cd_init", F_CdInit, 0, 1},
    {"cd_present", F_CdPresent, 0, 1},
    {"cd_number", F_CdNumber, 0, 1},
    {"cd_playing", F_CdPlaying, 0, 1},
    {"cd_paused", F_CdPaused, 0, 1},
    {"cd_track", F_CdTrack, 0, 1},
    {"cd_length", F_CdLength, 0, 1},
    {"cd_track_length", F_CdTrackLength, 1, 1},
    {"cd_position", F_CdPosition, 0, 1},
    {"cd_track_position", F_CdTrackPosition, 0, 1},
    {"cd_play", F_CdPlay, 2, 1},
    {"cd_stop", F_CdStop, 0, 1},
    {"cd_pause", F_CdPause, 0, 1},
    {"cd_resume", F_CdResume, 0, 1},
    {"cd_set_position", F_CdSetPosition, 1, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1, 1},
    {"cd_open_door", F_CdOpenDoor, 0, 1},
    {"cd_close_door", F_CdCloseDoor, 0, 1},
    {"MCI_command", F_MciCommand, 1, 1},
    {"audio_listener_position", F_ListenerPosition, 3, 1},
    {"audio_listener_velocity", F_ListenerVelocity, 3, 1},
    {"audio_listener_orientation", F_ListenerOrientation, 6, 1},
    {"audio_emitter_position", F_EmitterPosition, 4, 1},
    {"audio_emitter_velocity", F_EmitterVelocity, 4, 1},
    {"audio_system", F_AudioSystem, 0, 1},
    {"audio_emitter_create", F_EmitterCreate, 0, 1},
    {"audio_emitter_free", F_EmitterFree, 1, 1},
    {"audio_play_sound", F_PlaySound, 3, 1},
    {"audio_play_sound_on", F_PlaySoundOn, 4, 1},
    {"audio_play_sound_at", F_PlaySoundAt, 9, 1},
    {"audio_falloff_set_model", F_FalloffSetModel, 1, 1},
    {"audio_stop_sound", F_StopSound, 1, 1},
    {"audio_pause_sound", F_PauseSound, 1, 1},
    {"audio_resume_sound", F_ResumeSound, 1, 1},
    {"audio_pause_all", F_PauseAll, 0, 1},
    {"audio_resume_all", F_ResumeAll, 0, 1},
    {"audio_is_playing", F_IsPlaying, 1, 1},
    {"audio_is_paused", F_IsPaused, 1, 1},
    {"audio_exists", F_Exists, 1, 1},
    {"audio_master_gain", F_MasterGain, 1, 1},
    {"audio_emitter_exists", F_EmitterExists, 1, 1},
    {"audio_get_type", F_GetType, 1, 1},
    {"audio_emitter_gain", F_EmitterGain, 2, 1},
    {"audio_emitter_pitch", F_EmitterPitch, 2, 1},
    {"audio_emitter_falloff", F_EmitterFalloff, 4, 1},
    {"audio_channel_num", F_ChannelNum, 1, 1},
    {"audio_play_music", F_PlayMusic, 2, 0},
    {"audio_stop_music", F_StopMusic, 0, 1},
    {"audio_pause_music", F_PauseMusic, 0, 1},
    {"audio_resume_music", F_ResumeMusic, 0, 1},
    {"audio_music_is_playing", F_MusicIsPlaying, 0, 1},
    {"audio_music_gain", F_MusicGain, 2, 1},
    {"audio_sound_gain", F_SoundGain, 3, 1},
    {"audio_sound_pitch", F_SoundPitch, 2, 1},
    {"audio_stop_all", F_StopAll, 0, 1},
    {"audio_sound_length", F_SoundLength, 1, 1},
    {"audio_emitter_get_gain", F_EmitterGetGain, 1, 1},
    {"audio_emitter_get_pitch", F_EmitterGetPitch, 1, 1},
    {"audio_emitter_get_x", F_EmitterGetCoord<0>, 1, 1},
    {"audio_emitter_get_y", F_EmitterGetCoord<1>, 1, 1},
    {"audio_emitter_get_z", F_EmitterGetCoord<2>, 1, 1},
    {"audio_emitter_get_vx", F_EmitterGetCoord<3>, 1, 1},
    {"audio_emitter_get_vy", F_EmitterGetCoord<4>, 1, 1},
    {"audio_emitter_get_vz", F_EmitterGetCoord<5>, 1, 1},
    {"audio_listener_set_position", F_ListenerSetPosition, 4, 1},
    {"audio_listener_set_velocity", F_ListenerSetVelocity, 4, 1},
    {"audio_listener_set_orientation", F_ListenerSetOrientation, 7, 1},
    {"audio_listener_get_data", F_ListenerGetData, 1, 1},
    {"audio_set_master_gain", F_SetMasterGain, 2, 1},
    {"audio_get_master_gain", F_GetMasterGain, 1, 1},
    {"audio_sound_get_gain", F_SoundGetGain, 1, 1},
    {"audio_sound_get_pitch", F_SoundGetPitch, 1, 1},
    {"audio_get_name", F_GetName, 1, 1},
    {"audio_sound_set_track_position", F_SetTrackPos, 2, 1},
    {"audio_sound_get_track_position", F_GetTrackPos, 1, 1},
    {"audio_group_load", F_GroupLoad, 1, 0},
    {"audio_group_unload", F_GroupUnload, 1, 0},
    {"audio_group_is_loaded", F_GroupIsLoaded, 1, 0},
    {"audio_group_load_progress", F_GroupLoadProgress, 1, 0},
    {"audio_group_name", F_GroupName, 1, 0},
    {"audio_group_stop_all", F_GroupStopAll, 1, 0},
    {"audio_group_set_gain", F_GroupSetGain, 3, 0},
    {"audio_create_buffer_sound", F_CreateBufferSound, 6, 0},
    {"audio_free_buffer_sound", F_FreeBufferSound, 1, 0},
    {"audio_create_play_queue", F_CreatePlayQueue, 3, 0},
    {"audio_free_play_queue", F_FreePlayQueue, 1, 0},
    {"audio_queue_sound", F_QueueSound, 4, 0},
    {"audio_start_recording", F_StartRecording, 1, 0},
    {"audio_stop_recording", F_StopRecording, 1, 0},
    {"audio_get_recorder_count", F_GetRecorderCount, 0, 0},
    {"audio_get_recorder_info", F_GetRecorderInfo, 1, 0},
    {"audio_sound_get_listener_mask", F_SoundGetListenerMask, 1, 1},
    {"audio_sound_set_listener_mask", F_SoundSetListenerMask, 2, 1},
    {"audio_emitter_get_listener_mask", F_EmitterGetListenerMask, 1, 1},
    {"audio_emitter_set_listener_mask", F_EmitterSetListenerMask, 2, 1},
    {"audio_get_listener_mask", F_GetListenerMask, 0, 1},
    {"audio_set_listener_mask", F_SetListenerMask, 1, 1},
    {"audio_get_listener_info", F_GetListenerInfo, 1, 1},
    {"audio_get_listener_count", F_GetListenerCount, 0, 1},
    {"audio_create_sync_group", F_CreateSyncGroup, 1, 0},
    {"audio_destroy_sync_group", F_DestroySyncGroup, 1, 0},
    {"audio_play_in_sync_group", F_PlayInSyncGroup, 2, 0},
    {"audio_start_sync_group", F_StartSyncGroup, 1, 0},
    {"audio_pause_sync_group", F_PauseSyncGroup, 1, 0},
    {"audio_resume_sync_group", F_ResumeSyncGroup, 1, 0},
    {"audio_stop_sync_group", F_StopSyncGroup, 1, 0},
    {"audio_sync_group_get_track_pos", F_SyncGroupTrackPos, 1, 0},
    {"audio_sync_group_debug", F_SyncGroupDebug, 1, 0},
    {"audio_sync_group_is_playing", F_SyncGroupIsPlaying, 1, 0},
    {"audio_create_stream", F_CreateStream, 1, 0},
    {"audio_destroy_stream", F_DestroyStream, 1, 0},
    {"audio_debug", F_AudioDebug, 1, 0},
};

// The row count is worked out at compile time, so a row added or dropped by accident stops the
// build. A deliberate change must update the number and message here, and the count named in the
// header.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 135, "the sound family has 135 built-ins");

}  // namespace

// Adds the rows above before the resource functions, so the registration order stays the same from
// run to run.
void Sound_RegisterBuiltins() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, e.flag);
    Sound_RegisterResourceBuiltins();
}
