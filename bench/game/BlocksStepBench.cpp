// One game step of a played 250 x 32-cell section holding 2,000 blocks of every kind, a tenth of
// them kept bouncing, with 20 explosions going off among them; against the same section empty, and
// against the tenth of the 16.7 ms frame that the step may take.
#include <benchmark/benchmark.h>

#include <vector>

#include "GameIds.h"
#include "bench/game/BenchGame.h"

namespace {

using namespace bench_game;

constexpr int kBlocks = 2000, kExplosions = 20;
constexpr int kColumns = 250, kRows = 32;
constexpr double kCell = 16;

// Every kind a section can hold, placed in turn.
const int32_t kKinds[] = {obj_block,          obj_block_multicoin,  obj_block_multicoin_morvel, obj_block_coinchain,
                          obj_block_hidden,   obj_block_triple,     obj_block_triple_hidden,    obj_block_spiked,
                          obj_block_winged,   obj_starblock,        obj_bombblock,              obj_shellblock,
                          obj_switchblock,    obj_raroreblock,      obj_hammerblock,            obj_brick,
                          obj_bluebrick,      obj_redbrick,         obj_greenbrick,             obj_bombbrick,
                          obj_grenadeblock,   obj_mblock,           obj_flipblock,              obj_noteblock,
                          obj_noteblock_yellow, obj_noteblock_warp, obj_noteblock_hidden,       obj_yellownoteblock_hidden,
                          obj_warpnoteblock_hidden, obj_messageblock, obj_block_code,           obj_block_pow,
                          obj_onoffblock,     obj_onoffplatform,    obj_waterlevelblock};

// The level room with the section's floor, opened once for the program.
struct Section {
  OpenGame game{"blocks"};
  std::vector<double> bouncing;  // the tenth kept bouncing
  std::vector<CInstance*> bouncers;
  std::vector<std::pair<double, double>> blasts;
  std::vector<double> explosions;

  Section() {
    EnterLevelRoom();
    for (int c = 0; c < kColumns; ++c) Create(c * kCell, kRows * kCell, obj_solid);
  }

  // Every other cell of every other row; each tenth a bouncing code or note block, under the blasts.
  void Build() {
    int kinds = int(sizeof kKinds / sizeof kKinds[0]);
    for (int i = 0; i < kBlocks; ++i) {
      double x = (i % (kColumns / 2)) * 2 * kCell, y = (i / (kColumns / 2)) * 2 * kCell;
      if (i % 10 == 0) {
        bouncing.push_back(Create(x, y, i % 20 ? obj_noteblock : obj_block_code));
        if (int(blasts.size()) < kExplosions && i % 100 == 0) blasts.push_back({x + 8, y + 8});
      } else {
        Create(x, y, kKinds[i % kinds]);
      }
    }
    explosions.assign(blasts.size(), -1);
    for (double id : bouncing) bouncers.push_back(ById(id));
  }

  // Before each step: the bouncing tenth bumped again once back at rest, the blasts renewed.
  void Keep() {
    for (size_t i = 0; i < bouncing.size(); ++i) {
      if (!Alive(bouncing[i])) continue;
      if (Get(bouncing[i], "ready") != 0) continue;
      Set(bouncing[i], "ready", 1);
      Set(bouncing[i], "vspeed", -2);
      Builtin("alarm_set", {RValue_Real(0), RValue_Real(4)}, bouncers[i]);
    }
    for (size_t i = 0; i < blasts.size(); ++i)
      if (!Alive(explosions[i]))
        explosions[i] = Create(blasts[i].first, blasts[i].second, obj_explosion);
  }

  static bool Alive(double id) { return Builtin("instance_exists", {RValue_Real(id)}) > 0.5; }
  static CInstance* ById(double id) {
    for (CInstance* i : Instances(-3))
      if (Get_Id(i) == id) return i;
    return nullptr;
  }
  static double Get_Id(CInstance* i) {
    RValue out = RValue_Undefined();
    Variable_GetValue_Direct(i, VariableId("id"), ARRAY_INDEX_WHOLE, &out);
    double r = RValue_ToReal(&out);
    RValue_Clear(&out);
    return r;
  }
};

Section& Played() {
  static Section section;
  return section;
}

void Measure(benchmark::State& state, Section& s, bool keep) {
  TimedFrames(state, [&] {
    if (keep) s.Keep();
  });
  state.counters["instances"] = Builtin("instance_number", {RValue_Real(-3)});
  state.counters["explosions"] = Builtin("instance_number", {RValue_Real(obj_explosion)});
  double lost = 0;
  for (double id : s.bouncing) lost += Section::Alive(id) ? 0 : 1;
  state.counters["bouncers_lost"] = lost;
}

void BM_BlocksSectionEmptyStep(benchmark::State& state) { Measure(state, Played(), false); }
BENCHMARK(BM_BlocksSectionEmptyStep)->Unit(benchmark::kMillisecond);

void BM_BlocksSectionStep(benchmark::State& state) {
  Section& s = Played();
  if (s.bouncing.empty()) {
    s.Build();
    for (int i = 0; i < 60; ++i) {
      s.Keep();
      Shell_RunFrames(1);
    }
  }
  Measure(state, s, true);
}
BENCHMARK(BM_BlocksSectionStep)->Unit(benchmark::kMillisecond);

}  // namespace
