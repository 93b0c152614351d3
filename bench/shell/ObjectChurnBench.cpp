// A long run of a game that each step adds an object, creates an instance of it, asks a collision query of
// the object's list, destroys the instance and deletes the object (the step after), in a room of 2,000
// instances, through the whole program (steps and drawing, headless): the step time and the memory in use
// (heap and resident set) over the first steps and over the last of 20,000, and their ratios (end / start;
// flat is about 1). A second run keeps every object it adds (20,000 of them at the end), deleting none.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/Runner.h"
#include "tests/runner/shell/game/HeapInUse.h"
#include "tests/runner/shell/game/ObjectChangeGames.h"
#include "tests/runner/shell/game/RunProgram.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace {

using objectchanges::kAddQueryDestroy;
using objectchanges::Square;

constexpr int kCrowd = 2000;
constexpr int kSteps = 20000;
constexpr int kWarmUp = 100;   // caches and pools reach their size
constexpr int kMeasured = 500;  // steps timed at the start and at the end

// The churning object's Create event adds the first object; its Step event deletes the object the step before
// added (which so lives through that step's drawing) and churns a new one: object_delete(prev); an object added
// with an instance and queried (kAddQueryDestroy); prev = o.
const char* kCreate = "call.i object_add 0\npop.v.v global.prev\n";
const std::string kChurn = "push.v global.prev\ncall.i object_delete 1\npopz.v\n" + std::string(kAddQueryDestroy) +
                           "push.v global.o\npop.v.v global.prev\n";

// obj_crowd (a 16 x 16 square) with kCrowd instances spread over the room, and obj_churn with one instance;
// kept, obj_churn's Step event adds, queries and keeps an object (kAddQueryDestroy alone).
bool MakeGame(zbb::Game& game, bool keep, std::string& err) {
  game.sprites.push_back(Square());
  zbb::Object crowd;
  crowd.name = "obj_crowd";
  crowd.sprite = 0;
  game.objects.push_back(crowd);
  zbb::Object churn;
  churn.name = "obj_churn";
  if (!keep) {
    int32_t create = zbb::AssembleCode(game, "obj_churn_0_0", kCreate, err);
    if (create < 0) return false;
    churn.events.push_back({0, 0, create});
  }
  int32_t step = zbb::AssembleCode(game, "obj_churn_3_0", keep ? std::string(kAddQueryDestroy) : kChurn, err);
  if (step < 0) return false;
  churn.events.push_back({3, 0, step});
  game.objects.push_back(churn);
  zbb::Room room;
  room.name = "rm_crowd";
  room.w = room.h = 2048;
  for (int k = 0; k <= kCrowd; ++k) {
    zbb::RoomInstance in;
    in.object = k < kCrowd ? 0 : 1;
    in.x = (k * 37) % 2000;
    in.y = (k * 53) % 2000;
    in.id = 100001 + k;
    room.instances.push_back(in);
  }
  game.rooms.push_back(room);
  game.header.lastInstanceId = uint32_t(100001 + kCrowd);
  return true;
}

size_t Resident() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// Milliseconds a step over `steps` steps.
double StepMs(int steps) {
  auto start = std::chrono::steady_clock::now();
  Shell_RunFrames(steps);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / steps;
}

// The run of the game, kept (objects kept) or not.
void RunChurn(benchmark::State& state, bool keep) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zb_churn_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  zbb::Game game;
  std::vector<uint8_t> bytes;
  std::string err;
  const std::string file = (dir / "game.win").string();
  if (!MakeGame(game, keep, err) || !zbb::WriteGameData(game, bytes, err) || !zbb::WriteFileBytes(file, bytes, err)) {
    state.SkipWithError(("the bench game was not made: " + err).c_str());
    return;
  }
  Game_InstallRunner();
  for (auto _ : state) {
    if (!OpenWholeProgram({"MorvelEditor", "-headless", "-testnowait", "-noaudio", "-game", file})) {
      Shell_Close();
      state.SkipWithError("the bench game did not start");
      break;
    }
    Shell_RunFrames(kWarmUp);
    const double startMs = StepMs(kMeasured);
    const size_t startHeap = HeapInUse(), startRss = Resident();
    Shell_RunFrames(kSteps - kWarmUp - 2 * kMeasured);
    const double endMs = StepMs(kMeasured);
    const size_t endHeap = HeapInUse(), endRss = Resident();
    Shell_Close();
    const double mb = 1024.0 * 1024.0;
    std::printf("%s, %d steps, %d instances: step %.3f ms at the start, %.3f ms at the end (ratio %.2f); heap in use "
                "%.1f MB -> %.1f MB (ratio %.2f); resident %.1f MB -> %.1f MB (ratio %.2f)\n",
                keep ? "objects kept" : "objects deleted", kSteps, kCrowd, startMs, endMs, endMs / startMs, double(startHeap) / mb, double(endHeap) / mb,
                double(endHeap) / double(startHeap), double(startRss) / mb, double(endRss) / mb,
                double(endRss) / double(startRss));
    state.counters["start_step_ms"] = startMs;
    state.counters["end_step_ms"] = endMs;
    state.counters["step_ratio"] = endMs / startMs;
    state.counters["start_heap_mb"] = double(startHeap) / mb;
    state.counters["end_heap_mb"] = double(endHeap) / mb;
    state.counters["heap_ratio"] = double(endHeap) / double(startHeap);
    state.counters["start_rss_mb"] = double(startRss) / mb;
    state.counters["end_rss_mb"] = double(endRss) / mb;
    state.counters["rss_ratio"] = double(endRss) / double(startRss);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
void BM_ObjectChurn20000StepsIn2000Instances(benchmark::State& state) { RunChurn(state, false); }
void BM_ObjectsKept20000StepsIn2000Instances(benchmark::State& state) { RunChurn(state, true); }
BENCHMARK(BM_ObjectChurn20000StepsIn2000Instances)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ObjectsKept20000StepsIn2000Instances)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
