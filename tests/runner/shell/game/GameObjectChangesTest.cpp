// Game code that changes the objects while the step walks them, run as bytecode through the whole program:
// collision (with the collision tree off and on), Step, keyboard and Destroy events that delete objects, give
// them parents, change their instance's object or add events, and a game that adds and deletes an object every
// step.
#include <string>
#include <vector>

#include "runner/assets/Object_Main.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/HeapInUse.h"
#include "tests/runner/shell/game/ObjectChangeGames.h"
#include "tests/runner/shell/game/RunProgram.h"

namespace {

using namespace objectchanges;

class GameObjectChangesTest : public BytecodeGameFixture {
 protected:
  // Runs the case's game for as many frames as it has steps and compares what each step showed.
  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    zbb::Game game;
    std::string err;
    ASSERT_TRUE(c.Make(game, err)) << err;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    std::string log = (dir / "output.txt").string();
    std::filesystem::remove(log);
    EXPECT_EQ(Run({"-testframes", std::to_string(c.steps.size()), "-output", log}), 0);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(Steps(text.str(), c.kept), c.steps);
  }
};

TEST_F(GameObjectChangesTest, ACollisionEventThatChangesTheObjectsLeavesTheLaterPairsRight) {
  for (const Case& c : PairChangeCases()) Check(c);
}

TEST_F(GameObjectChangesTest, APairTakenAwayByItsOwnEventMeetsNoMore) {
  for (const Case& c : PairTakenAwayCases()) Check(c);
}

TEST_F(GameObjectChangesTest, AnEventThatDeletesItsOwnObjectLeavesItsPartnerNoEventWithIt) {
  for (const Case& c : BothDeleteCases()) Check(c);
}

TEST_F(GameObjectChangesTest, AnEventThatDeletesItsPartnersObjectLeavesThePartnerNoEvent) {
  for (const Case& c : PartnerDeletedCases()) Check(c);
}

TEST_F(GameObjectChangesTest, ThePhysicsWorldsCollisionEventsSkipAnInstanceWithoutAnObject) {
  for (const Case& c : PhysicsCases()) Check(c);
}

TEST_F(GameObjectChangesTest, AWalkOfAnObjectsInstancesGoesOnPastADeletedChild) { Check(DestroyWalkCase()); }

TEST_F(GameObjectChangesTest, AStageEventThatChangesTheObjectsLeavesTheStageRight) {
  for (const Case& c : StageChangeCases(3, 0)) Check(c);
  for (const Case& c : StageChangeCases(5, 0)) Check(c);
}

TEST_F(GameObjectChangesTest, AChangeReachesTheObjectsThatInheritFromTheChangedOne) {
  for (const Case& c : ChainChangeCases()) Check(c);
}

// An object added and deleted every step leaves nothing behind once its step is over: after a few hundred
// steps neither the object count nor the memory in use has grown. Kept until the step after, the added
// object takes the next index each step, and the count follows it.
TEST_F(GameObjectChangesTest, AddingAndDeletingAnObjectEveryStepDoesNotGrow) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "deleted the step after" : "deleted in its step");
    zbb::Game game;
    std::string err;
    ASSERT_TRUE(EveryStepGame(game, later, err)) << err;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    // Without audio: the mixer sizes its buffers when its device thread first runs.
    ASSERT_TRUE(OpenWholeProgram(
        {"MorvelEditor", "-headless", "-testnowait", "-noaudio", "-game", (dir / "game.win").string()}));
    // Caches and pools reach their size in the first steps.
    Shell_RunFrames(100);
    const size_t heap = HeapInUse();
    const int32_t count = Object_Number(), added = Object_Next(1);
    EXPECT_EQ(Shell_RunFrames(400), 400);
    EXPECT_EQ(Object_Number(), later ? count + 400 : count);
    EXPECT_EQ(Object_Next(1), later ? added + 400 : -1);
    // 400 records of about 500 bytes each, kept, would be 200 KB.
    EXPECT_LT(HeapInUse(), heap + 16 * 1024) << "from " << heap;
    EXPECT_EQ(Shell_Close(), 0);
  }
}

}  // namespace
