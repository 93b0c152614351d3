// Sound synthesis module: turns a sound recipe into encoded audio bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/GameModel.h"

namespace zbb {

// Fills each sound's data from its recipe. The default module leaves the
// audio empty; a module linking the Vorbis encoder replaces it.
using SoundSynthFn = bool (*)(Sound& sound, std::string& err);
extern SoundSynthFn g_SoundSynth;

bool SynthesiseSounds(Game& game, std::string& err);

}  // namespace zbb
