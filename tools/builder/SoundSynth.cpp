// Sound synthesis entry: runs the installed synthesiser over every sound.
#include "tools/builder/SoundSynth.h"

namespace zbb {

SoundSynthFn g_SoundSynth = nullptr;

bool SynthesiseSounds(Game& game, std::string& err) {
  if (!g_SoundSynth) return true;
  for (auto& s : game.sounds)
    if (!g_SoundSynth(s, err)) return false;
  return true;
}

}  // namespace zbb
