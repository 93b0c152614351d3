// The start-up and shutdown steps of a pass through the whole program: the globals' defined-flags made before
// the game is prepared, the particle subsystem's shutdown, and the fatal-error report of headless runs.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>

#include <unistd.h>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Platform/Thread.h"
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameStartShutDownTest : public GameRunTest {};

TEST_F(GameStartShutDownTest, GlobalsDefinedFlagsAreMadeBeforeTheGameStarts) {
  int32_t flagsAtCreate = -1;
  bool defined = true;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "Create" || self->id != 100001) return;
    flagsAtCreate = Variable_Global_FlagCount();
    defined = Variable_Global_IsDefined(VARIABLE_SLOT_BASE + 5);
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(flagsAtCreate, 10000);
  EXPECT_FALSE(defined);
}

// Start-up marks the main thread in the thread slot; a worker thread started by the game reads 0 in its own.
TEST_F(GameStartShutDownTest, TheThreadSlotMarksTheMainThread) {
  static std::atomic<int32_t> workerSlot{-1};
  int32_t mainSlot = -1;
  g_RunnerThreadSlot = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "Create" || self->id != 100001) return;
    mainSlot = g_RunnerThreadSlot;
    CThread worker;
    worker.Start([](CThread*) { return workerSlot.exchange(g_RunnerThreadSlot), 0; }, 0, 1);
    worker.WaitForExit();
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(mainSlot, 1);
  EXPECT_EQ(workerSlot.load(), 0);
  g_RunnerThreadSlot = 0;
}

TEST_F(GameStartShutDownTest, ShutDownFreesParticleSystemsTypesAndShapeTextures) {
  bool textureMade = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "Create" || self->id != 100001) return;
    int32_t type = ParticleType_Create();
    int32_t system = ParticleSystem_Create(0, false);
    ParticleSystem_CreateParticles(system, 10, 10, type, 4);
    textureMade = ParticleShapes_Texture(0) != nullptr;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_TRUE(textureMade);
  EXPECT_EQ(ParticleShapes_Texture(0), nullptr);
  EXPECT_EQ(ParticleSystem_SlotCount(), 0);
  EXPECT_EQ(ParticleType_SlotCount(), 0);
}

// A C++ exception nobody catches in a headless run is reported and ends the process with code 1.
TEST_F(GameStartShutDownTest, HeadlessRunReportsAnUncaughtExceptionAndExitsWithOne) {
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // the report goes to the standard output
        try {
          throw std::runtime_error("level file vanished");
        } catch (...) {
          std::terminate();
        }
      },
      ::testing::ExitedWithCode(1), "Error type 1 at level file vanished line 0 in ");
}

}  // namespace
