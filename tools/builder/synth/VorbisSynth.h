// Sound synthesis with the Ogg Vorbis encoder (linked only into the builder program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbb {

// Mono samples in [-1, 1] at the given rate, encoded as an Ogg Vorbis file at a quality from -0.1 to 1.
bool EncodeOggVorbis(const std::vector<float>& samples, int rate, float quality, std::vector<uint8_t>& out,
                     std::string& err);
// Makes the builder fill every sound from its recipe: "tune:NAME" renders music/NAME.txt of the
// sources through the sound font, any other recipe is an effect of effects.txt. A non-empty
// wavDir also receives every sound as NAME.wav.
void InstallVorbisSynth(const std::string& sourcesDir, const std::string& soundFont, const std::string& wavDir);

}  // namespace zbb
