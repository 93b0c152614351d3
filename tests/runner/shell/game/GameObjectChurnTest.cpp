// Long runs whose memory must follow what the game holds: a game that each step adds an object, creates an
// instance of it, asks a collision query of the object's list, destroys the instance and deletes the object, in
// a room of many instances (what the runner keeps per object, the instance grid's tables among them, goes with
// the object); one that makes and destroys instances with the collision tree on, which asks the grid nothing;
// one that keeps every object it adds, each with an instance queried once; and one whose instances, made and
// destroyed, each had a mouse enter and leave state.
#include <string>
#include <vector>

#include "runner/assets/Id_Counters.h"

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

// Writes the game and starts the program on it, without audio (the mixer sizes its buffers when its device
// thread first runs).
bool OpenChurnGame(const zbb::Game& game, const std::filesystem::path& dir) {
  std::vector<uint8_t> bytes;
  std::string err;
  if (!zbb::WriteGameData(game, bytes, err) || !zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) {
    ADD_FAILURE() << err;
    return false;
  }
  return OpenWholeProgram({"MorvelEditor", "-headless", "-testnowait", "-noaudio", "-game", (dir / "game.win").string()});
}

// instance_destroy(instance_create(8, 8, obj_1)), `times` over.
std::string MakeAndDestroy(int times) {
  std::string code;
  for (int k = 0; k < times; ++k)
    code += "push.d 1\nconv.d.v\npush.d 8\nconv.d.v\npush.d 8\nconv.d.v\ncall.i instance_create 3\n"
            "call.i instance_destroy 1\npopz.v\n";
  return code;
}

TEST_F(GameObjectChurnTest, InstancesMadeAndDestroyedWithTheCollisionTreeOnDoNotGrowTheMemory) {
  zbb::Game game;
  std::string err;
  ASSERT_TRUE(Build(game, 2, {{0, 3, 0, MakeAndDestroy(100)}}, err)) << err;
  game.options.flags |= uint64_t(1) << 26;  // the collision tree answers queries: the grid is asked nothing
  ASSERT_TRUE(OpenChurnGame(game, dir));
  Shell_RunFrames(100);
  const size_t heap = HeapInUse();
  const int32_t lastId = g_IdCounters.lastInstance;
  EXPECT_EQ(Shell_RunFrames(400), 400);
  EXPECT_EQ(g_IdCounters.lastInstance, lastId + 400 * 100);  // each step made its hundred
  // The grid's queue of instances to file, kept whole, would hold 40,000 entries (160 KB).
  EXPECT_LT(HeapInUse(), heap + 32 * 1024) << "from " << heap;
  EXPECT_EQ(Shell_Close(), 0);
}

TEST_F(GameObjectChurnTest, ObjectsKeptWithAnInstanceQueriedOnceCostTheSameEachAtThousandsAsAtHundreds) {
  zbb::Game game;
  std::string err;
  // Each step: an added object, an instance of it and a query of its list (kAddQueryDestroy without the
  // destroy), all kept.
  std::string keep = kAddQueryDestroy;
  keep = keep.substr(0, keep.find("  push.v global.i\n  call.i instance_destroy"));
  ASSERT_NE(keep.find("collision_point"), std::string::npos);
  ASSERT_TRUE(Build(game, 2, {{0, 3, 0, keep}}, err)) << err;
  ASSERT_TRUE(OpenChurnGame(game, dir));
  constexpr int32_t kWindow = 400;
  // The heap grown over kWindow steps from the step given on.
  auto growth = [&](int32_t from) {
    Shell_RunFrames(from - int32_t(Object_Number()) + 2);
    const size_t before = HeapInUse();
    EXPECT_EQ(Shell_RunFrames(kWindow), kWindow);
    return double(HeapInUse()) - double(before);
  };
  const double early = growth(200), late = growth(2000);
  EXPECT_GE(Object_Number(), 2000 + kWindow);
  // A rank for every instance slot in each queried object's table would add some 2000 * 4 bytes an object late
  // against 200 * 4 early: 2.9 MB more over the late window.
  EXPECT_LT(late, early + 1024.0 * 1024.0) << "early " << early << " late " << late;
  EXPECT_EQ(Shell_Close(), 0);
}

TEST_F(GameObjectChurnTest, TheMouseStatesOfDestroyedInstancesGo) {
  zbb::Game game;
  std::string err;
  // obj_1 has a Mouse Enter event: the mouse stage works out whether the mouse is over each of its instances.
  // obj_0's Step event destroys them all and makes fifty more, which live through the step's mouse stage.
  std::string step = objectchanges::Call("instance_destroy", 1);
  for (int k = 0; k < 50; ++k) step += "push.d 1\nconv.d.v\npush.d 8\nconv.d.v\npush.d 8\nconv.d.v\ncall.i instance_create 3\npopz.v\n";
  ASSERT_TRUE(Build(game, 2, {{0, 3, 0, step}, {1, 6, 10, objectchanges::Show("enter")}}, err)) << err;
  ASSERT_TRUE(OpenChurnGame(game, dir));
  Shell_RunFrames(100);
  const size_t heap = HeapInUse();
  EXPECT_EQ(Shell_RunFrames(400), 400);
  // A state kept for each of the 20,000 instances would take some 600 KB.
  EXPECT_LT(HeapInUse(), heap + 32 * 1024) << "from " << heap;
  EXPECT_EQ(Shell_Close(), 0);
}

}  // namespace
