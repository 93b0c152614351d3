// A game that each step adds an object, creates an instance of it, asks a collision query of the object's
// list, destroys the instance and deletes the object, in a room of many instances: what the runner keeps per
// object (the instance grid's tables among them) goes with the object, so the memory in use stays flat.
#include <string>
#include <vector>

#include "runner/assets/Object_Main.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/HeapInUse.h"
#include "tests/runner/shell/game/ObjectChangeGames.h"
#include "tests/runner/shell/game/RunProgram.h"

namespace {

using namespace objectchanges;

using GameObjectChurnTest = BytecodeGameFixture;

// obj_0's Step event: an object added with an instance and queried (kAddQueryDestroy), then object_delete(o).
const std::string kChurn = std::string(kAddQueryDestroy) + "push.v global.o\ncall.i object_delete 1\npopz.v\n";

TEST_F(GameObjectChurnTest, AnObjectAddedQueriedAndDeletedEveryStepInACrowdDoesNotGrow) {
  zbb::Game game;
  std::string err;
  // obj_1 has 300 instances: the grid's tables are sized by the instances it knows.
  ASSERT_TRUE(Build(game, 2, {{0, 3, 0, kChurn}}, err, std::vector<int32_t>(300, 1))) << err;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  // Without audio: the mixer sizes its buffers when its device thread first runs.
  ASSERT_TRUE(OpenWholeProgram(
      {"MorvelEditor", "-headless", "-testnowait", "-noaudio", "-game", (dir / "game.win").string()}));
  // Caches and pools reach their size in the first steps.
  Shell_RunFrames(100);
  const size_t heap = HeapInUse();
  const int32_t count = Object_Number();
  EXPECT_EQ(Shell_RunFrames(400), 400);
  // Each step's object was there (the query ran on its list) and is gone.
  EXPECT_EQ(Object_Number(), count);
  EXPECT_EQ(Object_Next(1), -1);
  // The grid's rows of 400 objects, kept, would be some 600 KB (a rank for each of the 302 instances it knows).
  EXPECT_LT(HeapInUse(), heap + 32 * 1024) << "from " << heap;
  EXPECT_EQ(Shell_Close(), 0);
}

}  // namespace
