// The asynchronous stage: progress events, finished requests and the map handed to each event.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Instance.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> g_Seen;  // (subtype, async map)
std::vector<int32_t> g_Destroyed;
int32_t g_NextMap = 10;

TEST(AsyncStage, ProgressAndFinishedRequests) {
  g_Seen.clear();
  g_Destroyed.clear();
  g_NextMap = 10;
  zbb::Game g = fixture::MiniGame();
  g.objects[3].events.push_back({7, 62, g.CodeIndex("zbl_Object_obj_other_Other_62")});
  auto bytes = fixture::Build(g);
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  BuildObjectEventLists();
  CInstance* i = new CInstance(0, 0, 100000, 3, true);
  g_AssetServices.eventCodeRunner = [](const CEvent&, CInstance*, CInstance*) {
    g_Seen.push_back({g_CurrentEvent.subtype, g_AsyncLoadMap});
    return true;
  };
  g_AssetServices.async.progressMap = [](int32_t, const char*, int64_t, int64_t) { return g_NextMap++; };
  g_AssetServices.async.destroyMap = [](int32_t m) { g_Destroyed.push_back(m); };

  auto* loading = new HTTP_REQ_CONTEXT;
  loading->status = 3;
  loading->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; };
  auto* done = new HTTP_REQ_CONTEXT;
  done->status = 7;
  done->process = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
    *map = 99;
    return 62;
  };
  Async_LinkRequest(loading, false);
  Async_LinkRequest(done, true);
  ProcessAsyncEvents();
  // The request in progress gets a second progress event after the finished one behind it.
  std::vector<std::pair<int32_t, int32_t>> expect = {{62, 10}, {62, 99}, {62, 11}};
  EXPECT_EQ(g_Seen, expect);
  EXPECT_EQ(g_Destroyed, (std::vector<int32_t>{10, 99, 11}));
  EXPECT_EQ(g_AsyncLoadMap, -1);
  EXPECT_EQ(Async_RequestCount(), 1);
  loading->status = 7;
  loading->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; };  // not an event subtype
  ProcessAsyncEvents();
  EXPECT_EQ(Async_RequestCount(), 0);
  EXPECT_EQ(g_Seen.size(), 3u);

  delete i;
  g_AssetServices.async = {};
  g_AssetServices.eventCodeRunner = nullptr;
  UnloadGameData();
}

// Game code in an asynchronous event may start a new request (taking an id and linking it, both under the
// list lock) and ask how many are waiting; the stage must not hold the lock across the event.
TEST(AsyncStage, AnEventMayStartARequest) {
  g_Seen.clear();
  zbb::Game g = fixture::MiniGame();
  g.objects[3].events.push_back({7, 62, g.CodeIndex("zbl_Object_obj_other_Other_62")});
  auto bytes = fixture::Build(g);
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  BuildObjectEventLists();
  CInstance* i = new CInstance(0, 0, 100000, 3, true);
  static std::vector<int32_t> counts;
  counts.clear();
  g_AssetServices.eventCodeRunner = [](const CEvent&, CInstance*, CInstance*) {
    g_Seen.push_back({g_CurrentEvent.subtype, g_AsyncLoadMap});
    if (g_Seen.size() == 1) {
      auto* next = new HTTP_REQ_CONTEXT;
      next->id = Async_TakeRequestId();
      next->status = 7;
      next->process = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
        *map = 2;
        return 62;
      };
      Async_LinkRequest(next, false);
    }
    counts.push_back(Async_RequestCount());
    return true;
  };
  auto* first = new HTTP_REQ_CONTEXT;
  first->status = 7;
  first->process = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
    *map = 1;
    return 62;
  };
  Async_LinkRequest(first, true);
  ProcessAsyncEvents();
  // The request started inside the first event, though finished, waits for the next run of the stage.
  std::vector<std::pair<int32_t, int32_t>> expect = {{62, 1}};
  EXPECT_EQ(g_Seen, expect);
  EXPECT_EQ(Async_RequestCount(), 1);
  ProcessAsyncEvents();
  expect.push_back({62, 2});
  EXPECT_EQ(g_Seen, expect);
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(Async_RequestCount(), 0);

  delete i;
  g_AssetServices.async = {};
  g_AssetServices.eventCodeRunner = nullptr;
  UnloadGameData();
}

}  // namespace
