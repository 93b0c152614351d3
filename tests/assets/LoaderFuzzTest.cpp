// Seeded mutation loop over the game's own data file: every damaged copy loads or is refused with
// a message, never a crash, a hang or a read outside the data (the sanitizer build checks each access).
//
// It runs for ZB_LOADER_FUZZ_SECONDS seconds (25 by default, so that it fits the test run); for a
// long run by hand:
//   ZB_LOADER_FUZZ_SECONDS=600 build/test/tests/assets/loader_fuzz_tests
// ZB_LOADER_FUZZ_SEED picks another sequence (1 by default). Round r of a seed is always the same
// damage, so ZB_LOADER_FUZZ_ROUND=r runs that round alone, and ZB_LOADER_FUZZ_KEEP=file writes each
// round's bytes there before loading them (a crash leaves its input behind).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/assets/Extension_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "tests/runner/assets/Mutation.h"

namespace {

using Clock = std::chrono::steady_clock;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

mutation::Bytes ReadAll(const char* path) {
  mutation::Bytes b;
  if (FILE* f = std::fopen(path, "rb")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
  }
  return b;
}

// What the start of a game does with loaded data: bind extensions, prepare, build the
// per-event lists, and the first uses of masks and paths.
void UseLoadedData() {
  Extension_Prepare();
  TimeLine_Prepare();
  Object_Prepare();
  BuildObjectEventLists();
  for (int32_t i = 0; i < Sprite_Number(); ++i)
    if (CSprite* s = Sprite_Data(i)) s->UnpackMasks();
  for (int32_t i = 0; i < Path_Number(); ++i)
    if (CPath* p = Path_Data(i)) {
      float x, y, speed;
      p->GetPosition(0.5f, &x, &y, &speed);
    }
}

// The collision options outlive a load, as in one run; each round starts as a fresh run.
void FreshRun() {
  g_Options.fastCollision = false;
  g_Options.collisionVariant = false;
}

TEST(LoaderFuzz, DamagedGameDataLoadsOrIsRefused) {
  const mutation::Bytes clean = ReadAll(ZB_FUZZ_DATA_FILE);
  ASSERT_GT(clean.size(), 1024u) << ZB_FUZZ_DATA_FILE;
  g_CoreServices.runtimeErrorHook = [](const char*) {};
  // Refusals are checked below; their console lines would only fill the log.
  const LoaderLogFn savedLog = g_AssetServices.loaderLog;
  g_AssetServices.loaderLog = [](int, const char*) {};
  const auto refs = mutation::ReferenceWords(clean);
  const uint32_t seed = uint32_t(EnvNumber("ZB_LOADER_FUZZ_SEED", 1));
  const long only = EnvNumber("ZB_LOADER_FUZZ_ROUND", -1);
  const auto budget = std::chrono::seconds(EnvNumber("ZB_LOADER_FUZZ_SECONDS", 25));
  const char* keep = std::getenv("ZB_LOADER_FUZZ_KEEP");
  const auto start = Clock::now();
  long rounds = 0, refused = 0;
  double slowest = 0;
  for (long round = only >= 0 ? only : 0; only >= 0 ? round == only : Clock::now() - start < budget; ++round) {
    mutation::Random random{seed * 2654435761u ^ uint32_t(round) * 40503u};
    mutation::Bytes b = clean;
    mutation::Damage(b, refs, random);
    if (keep)
      if (FILE* f = std::fopen(keep, "wb")) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
      }
    const auto began = Clock::now();
    FreshRun();
    GameData_SetSource(b.data(), b.size(), "fuzz.win");
    if (LoadGameData()) {
      UseLoadedData();
    } else {
      ++refused;
      const std::string& err = GameData_LastError();
      EXPECT_EQ(err.rfind("fuzz.win: ", 0), 0u) << "round " << round << ": " << err;
      EXPECT_EQ(err.find('\n'), std::string::npos) << "round " << round << ": " << err;
    }
    UnloadGameData();
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    slowest = std::max(slowest, took);
    // Not a speed goal: a round that takes this long is a hang in the making.
    EXPECT_LT(took, 10.0) << "round " << round << " of seed " << seed;
    ++rounds;
  }
  FreshRun();
  GameData_SetSource(nullptr, 0, nullptr);  // the last round's bytes are gone
  g_AssetServices.loaderLog = savedLog;
  g_CoreServices.runtimeErrorHook = nullptr;
  g_ErrorFlag = false;
  std::printf("loader fuzz: seed %u, %ld rounds, %ld refused, slowest round %.3f s\n", seed, rounds, refused, slowest);
  EXPECT_GT(rounds, 0);
  if (only < 0 && rounds > 50) {
    // Damage that is always refused or always harmless would test nothing.
    EXPECT_GT(refused, rounds / 10);
    EXPECT_LT(refused, rounds);
  }
}

}  // namespace
