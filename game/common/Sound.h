// Playing and stopping sounds: an effect once, as most objects do, a loop, a stop.
#pragma once

#include "game/common/Script.h"

namespace game {

// audio_play_sound at priority 0, not looped.
inline void Play(Code& c, const Value& sound) { c.call(F_audio_play_sound, {sound, 0, false}); }

// audio_play_sound looped, at the priority.
inline void PlayLooping(Code& c, const Value& sound, double priority) {
  c.call(F_audio_play_sound, {sound, priority, true});
}

// audio_stop_sound.
inline void StopSound(Code& c, const Value& sound) { c.call(F_audio_stop_sound, {sound}); }

// A refused entry: the wrong sound, and the message a text box shows while it plays.
inline void Refuse(Code& c, const char* message) {
  Play(c, snd_wrong);
  c.set(V_error, message);
}

}  // namespace game
