// Playing a sound effect once, as most objects do.
#pragma once

#include "game/common/Script.h"

namespace game {

// audio_play_sound at priority 0, not looped.
inline void Play(Code& c, int32_t sound) { c.call(F_audio_play_sound, {sound, 0, false}); }

}  // namespace game
