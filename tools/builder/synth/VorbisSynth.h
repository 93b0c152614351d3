// Sound synthesis with the Ogg Vorbis encoder (linked only into the builder program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbb {

// Mono 16-bit-range samples in [-1, 1] at the given rate, encoded as an Ogg Vorbis file.
bool EncodeOggVorbis(const std::vector<float>& samples, int rate, std::vector<uint8_t>& out, std::string& err);
// Samples of a recipe: "tune:NAME" makes a short looped melody, anything else a short effect.
std::vector<float> SynthesiseRecipe(const std::string& recipe, int rate);
// Makes the builder fill every sound from its recipe.
void InstallVorbisSynth();

}  // namespace zbb
