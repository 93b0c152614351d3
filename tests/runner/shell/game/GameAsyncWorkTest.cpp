// HTTP requests, asynchronous buffer saves, zip extraction and url_open reach game code through the assembled
// program: the request's event arrives with its map, the saved file's event too, and no browser starts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sys/Process.h"
#include "runner/assets/Async_Events.h"
#include "tests/platform/net/HttpTestServer.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

std::vector<std::string>& Opened() {
  static std::vector<std::string> args;
  return args;
}

class GameAsyncWorkTest : public GameRunTest {
 protected:
  void TearDown() override {
    zb::sys::SetUrlOpener(nullptr);
    GameRunTest::TearDown();
  }
};

TEST_F(GameAsyncWorkTest, GameCodeGetsItsRequestsEventsAndOpensAUrl) {
  game.objects[0].events.push_back({7, 72, game.CodeIndex("zbl_Object_obj_logger_7_72")});
  Write();
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  zb::sys::SetUrlOpener([](const std::string& a) {
    Opened().push_back(a);
    return true;
  });
  Opened().clear();
  httptest::Server server([](const httptest::Request& r) {
    return httptest::Response(200, "hello " + r.path, "Content-Type: text/plain\r\n");
  });
  BuiltinCalls calls;
  double httpId = -2, saveId = -2, opened = -2;
  std::vector<std::string> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      httpId = calls.Real("http_get", {calls.Str(server.Url("/level").c_str())});
      double b = calls.Real("buffer_create", {RValue_Real(4), RValue_Real(1), RValue_Real(1)});
      calls.Call("buffer_write", {RValue_Real(b), RValue_Real(1), RValue_Real(65)});
      saveId = calls.Real("buffer_save_async", {RValue_Real(b), calls.Str("slot.bin"), RValue_Real(0), RValue_Real(1)});
      opened = calls.Real("url_open", {calls.Str("https://example.org/help")});
    }
    // The worker needs real time; the frames wait for it a little.
    if (e == "BeginStep" && seen.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_CurrentEvent.type != 7 || (g_CurrentEvent.subtype != 62 && g_CurrentEvent.subtype != 72)) return;
    auto field = [&](const char* key) { return calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str(key)}); };
    RValue id = field("id");
    if (g_CurrentEvent.subtype == 62) {
      RValue headers = field("response_headers");
      std::string type = BuiltinCalls::Text(calls.Call("ds_map_find_value", {headers, calls.Str("Content-Type")}));
      seen.push_back("http " + std::to_string(id.real == httpId) + " " + BuiltinCalls::Text(field("result")) + " " +
                     std::to_string(int(field("http_status").real)) + " " + type);
    } else {
      seen.push_back("saved " + std::to_string(id.real == saveId) + " " + std::to_string(int(field("status").real)));
    }
  };
  ASSERT_EQ(Run({"-testframes", "300"}), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"saved 1 1", "http 1 hello /level 200 text/plain"}));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.org/help"});
  EXPECT_EQ(Async_RequestCount(), 0);
  // The saved byte is in the folder "default" of the save area.
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::recursive_directory_iterator(data.path))
    if (f.is_regular_file()) files.push_back(f.path().parent_path().filename().string() + "/" + f.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"default/slot.bin"});
}

}  // namespace
