// Game-data builder: reads the asset sources and writes the data file and link tables.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/builder/ContactSheet.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/LinkSource.h"
#include "tools/builder/ShaderSource.h"
#include "tools/builder/SoundSynth.h"
#include "tools/builder/SourceReader.h"
#include "tools/builder/synth/VorbisSynth.h"

// Turns the asset sources into up to four outputs: a data file, a contact sheet, and two generated
// text files made from the same game model. Sources and shaders are read into the model first, and
// the writers then draw on it. Bad usage returns 2, a failed step returns 1 with its message on
// stderr.
int main(int argc, char** argv) {
  std::string src, out, link, ids, sheet, wavs, font = ZB_SOUNDFONT;
  // Options come in name and value pairs; stopping at i + 1 < argc keeps the value's index in
  // range.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--sources")) src = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--link-cpp")) link = argv[i + 1];
    else if (!std::strcmp(argv[i], "--ids-header")) ids = argv[i + 1];
    else if (!std::strcmp(argv[i], "--contact-sheet")) sheet = argv[i + 1];
    else if (!std::strcmp(argv[i], "--soundfont")) font = argv[i + 1];
    else if (!std::strcmp(argv[i], "--wav-dir")) wavs = argv[i + 1];
    else { std::fprintf(stderr, "unknown option %s\n", argv[i]); return 2; }
  }
  if (src.empty() || (out.empty() && sheet.empty())) {
    std::fprintf(stderr, "usage: zb_builder --sources DIR [--out FILE] [--link-cpp FILE] [--ids-header FILE.h] [--contact-sheet FILE.png] [--soundfont FILE.sf2] [--wav-dir DIR]\n");
    return 2;
  }
  zbb::InstallVorbisSynth(src, font, wavs);
  zbb::Game game;
  std::string err;
  std::vector<uint8_t> bytes;
  // The || chain stops at the first failure, which leaves its reason in err. Sounds are
  // synthesised only when a data file is asked for, so a run for the contact sheet alone skips
  // that work.
  if (!zbb::ReadSources(src, game, err) || !zbb::ReadShaderSources(src, game, err) ||
      (!sheet.empty() && !zbb::WriteContactSheet(game, sheet, zbb::ContactSheetOptions(), err)) ||
      (!out.empty() && (!zbb::SynthesiseSounds(game, err) || !zbb::WriteGameData(game, bytes, err) ||
                        !zbb::WriteFileBytes(out, bytes, err)))) {
    std::fprintf(stderr, "zb_builder: %s\n", err.c_str());
    return 1;
  }
  // The generated sources: the link tables and the named ids. An unchanged file is left as it
  // was, so what includes it is not rebuilt.
  for (const auto& [path, text] : {std::pair{link, &zbb::LinkSource}, std::pair{ids, &zbb::IdsHeader}}) {
    if (path.empty()) continue;
    std::string t = text(game);
    // Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that
    // can't be opened counts as changed and is written.
    std::ifstream old(path, std::ios::binary);
    if (old && std::string(std::istreambuf_iterator<char>(old), {}) == t) continue;
    std::vector<uint8_t> b(t.begin(), t.end());
    if (!zbb::WriteFileBytes(path, b, err)) {
      std::fprintf(stderr, "zb_builder: %s\n", err.c_str());
      return 1;
    }
  }
  return 0;
}
