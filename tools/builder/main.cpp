// Game-data builder: reads the asset sources and writes the data file and link tables.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/builder/ContactSheet.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/LinkSource.h"
#include "tools/builder/SoundSynth.h"
#include "tools/builder/SourceReader.h"
#include "tools/builder/synth/VorbisSynth.h"

int main(int argc, char** argv) {
  std::string src, out, link, sheet, wavs, font = ZB_SOUNDFONT;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--sources")) src = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--link-cpp")) link = argv[i + 1];
    else if (!std::strcmp(argv[i], "--contact-sheet")) sheet = argv[i + 1];
    else if (!std::strcmp(argv[i], "--soundfont")) font = argv[i + 1];
    else if (!std::strcmp(argv[i], "--wav-dir")) wavs = argv[i + 1];
    else { std::fprintf(stderr, "unknown option %s\n", argv[i]); return 2; }
  }
  if (src.empty() || (out.empty() && sheet.empty())) {
    std::fprintf(stderr, "usage: zb_builder --sources DIR [--out FILE] [--link-cpp FILE] [--contact-sheet FILE.png] [--soundfont FILE.sf2] [--wav-dir DIR]\n");
    return 2;
  }
  zbb::InstallVorbisSynth(src, font, wavs);
  zbb::Game game;
  std::string err;
  std::vector<uint8_t> bytes;
  if (!zbb::ReadSources(src, game, err) ||
      (!sheet.empty() && !zbb::WriteContactSheet(game, sheet, zbb::ContactSheetOptions(), err)) ||
      (!out.empty() && (!zbb::SynthesiseSounds(game, err) || !zbb::WriteGameData(game, bytes, err) ||
                        !zbb::WriteFileBytes(out, bytes, err)))) {
    std::fprintf(stderr, "zb_builder: %s\n", err.c_str());
    return 1;
  }
  if (!link.empty()) {
    std::string text = zbb::LinkSource(game);
    std::vector<uint8_t> b(text.begin(), text.end());
    if (!zbb::WriteFileBytes(link, b, err)) {
      std::fprintf(stderr, "zb_builder: %s\n", err.c_str());
      return 1;
    }
  }
  return 0;
}
