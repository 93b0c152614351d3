// Game code that changes the objects while the step walks them, run as bytecode through the whole program:
// collision, Step and Destroy events that delete objects or give them parents.
#include <string>
#include <vector>

#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ObjectChangeGames.h"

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

TEST_F(GameObjectChangesTest, APairTakenAwayByItsOwnEventMeetsNoMore) { Check(PairTakenAwayCase()); }

TEST_F(GameObjectChangesTest, AWalkOfAnObjectsInstancesGoesOnPastADeletedChild) { Check(DestroyWalkCase()); }

TEST_F(GameObjectChangesTest, AStepEventThatChangesTheObjectsLeavesTheStageRight) {
  for (const Case& c : StepChangeCases()) Check(c);
}

}  // namespace
