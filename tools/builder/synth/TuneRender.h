// Renders a tune score through the General MIDI synthesiser with a sound font (builder program only).
#pragma once

#include <string>
#include <vector>

#include "tools/builder/synth/TuneScore.h"

namespace zbb {

// Mono samples in [-1, 1]. A looping tune is played twice and the second pass kept,
// so the notes ringing over its end are heard again at its start and the loop is seamless.
bool RenderTune(const TuneScore& score, const std::string& soundFont, int rate, std::vector<float>& out,
                std::string& err);

}  // namespace zbb
