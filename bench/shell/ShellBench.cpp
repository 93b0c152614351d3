// Figures for ini parsing, ini lookups and the start of a game step's input work.
#include "runner/shell/IO_Main.h"
#include "runner/core/Support/IniFile.h"

#include <benchmark/benchmark.h>

#include <string>

// Times the parsing of generated ini text, lookups in an ini already parsed, and the input work at
// the start of a step, fed with made-up key and mouse events.
static std::string MakeIni(int sections, int keys) {
  std::string t;
  for (int s = 0; s < sections; ++s) {
    t += "[section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < keys; ++k) t += "key" + std::to_string(k) + " = \"value " + std::to_string(k) + "\" ; note\r\n";
  }
  return t;
}

static void BM_IniParse(benchmark::State& state) {
  std::string text = MakeIni(int(state.range(0)), 20);
  for (auto _ : state) {
    // A fresh object for each pass, so its construction and destruction are timed with the parse.
    IniFile ini;
    ini.OpenFromString(text);
    benchmark::DoNotOptimize(ini.Sections().size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IniParse)->Arg(10)->Arg(100);

static void BM_IniLookup(benchmark::State& state) {
  IniFile ini;
  ini.OpenFromString(MakeIni(50, 20));
  int i = 0;
  for (auto _ : state) {
    // Both names always exist, but the indices repeat after 100 passes; building the two strings
    // is timed too.
    benchmark::DoNotOptimize(ini.ReadInt("section" + std::to_string(i % 50), "key" + std::to_string(i % 20), 0));
    ++i;
  }
}
BENCHMARK(BM_IniLookup);

static void BM_InputStartStep(benchmark::State& state) {
  IO_Init(IORecordOptions());
  int k = 0;
  for (auto _ : state) {
    IO_OnKeyDown(65 + k % 26, false);
    // Releases the key pressed 13 passes earlier: 65 goes down at k = 0 and up at k = 13.
    IO_OnKeyUp(65 + (k + 13) % 26);
    IO_OnMouseMove(k % 640, k % 480);
    IO_StartStep();
    ++k;
  }
  IO_End();
}
BENCHMARK(BM_InputStartStep);
