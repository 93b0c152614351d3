// HTTP requests, sprites from URLs, asynchronous buffer saves and url_open reach game code through the assembled
// program: each event arrives with its map, the saved file is in the save area, and no browser starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/sys/ConsoleOut.h"
#include "platform/sys/Process.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Http/Http_Requests.h"
#include "runner/sound/AudioHost.h"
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
    zb::sys::g_UrlOpener = nullptr;
    GameRunTest::TearDown();
  }
};

TEST_F(GameAsyncWorkTest, GameCodeGetsItsRequestsEventsAndOpensAUrl) {
  game.objects[0].events.push_back({7, 72, game.CodeIndex("zbl_Object_obj_logger_7_72")});
  game.objects[0].events.push_back({7, 60, game.CodeIndex("zbl_Object_obj_logger_7_60")});
  Write();
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  zb::sys::g_UrlOpener = [](const std::string& a) {
    Opened().push_back(a);
    return true;
  };
  Opened().clear();
  zbb::Image image;
  image.w = 5;
  image.h = 2;
  image.px.assign(10, 0xFF00FF00);
  std::vector<uint8_t> png;
  ASSERT_TRUE(zbb::EncodePng(image, png));
  httptest::Server server([&png](const httptest::Request& r) {
    if (r.path == "/face.png") return httptest::Response(200, std::string(png.begin(), png.end()));
    return httptest::Response(200, "hello " + r.path, "Content-Type: text/plain\r\n");
  });
  BuiltinCalls calls;
  double httpId = -2, saveId = -2, opened = -2, sprite = -2;
  std::vector<std::string> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      httpId = calls.Real("http_get", {calls.Str(server.Url("/level").c_str())});
      double b = calls.Real("buffer_create", {RValue_Real(4), RValue_Real(1), RValue_Real(1)});
      calls.Call("buffer_write", {RValue_Real(b), RValue_Real(1), RValue_Real(65)});
      saveId = calls.Real("buffer_save_async", {RValue_Real(b), calls.Str("slot.bin"), RValue_Real(0), RValue_Real(1)});
      opened = calls.Real("url_open", {calls.Str("https://example.org/help")});
      sprite = calls.Real("sprite_add", {calls.Str(server.Url("/face.png").c_str()), RValue_Real(1), RValue_Real(0),
                                         RValue_Real(0), RValue_Real(0), RValue_Real(0)});
    }
    // The worker needs real time; the frames wait for it a little.
    if (e == "BeginStep" && seen.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int sub = g_CurrentEvent.subtype;
    if (g_CurrentEvent.type != 7 || (sub != 60 && sub != 62 && sub != 72)) return;
    auto field = [&](const char* key) { return calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str(key)}); };
    RValue id = field("id");
    if (sub == 60) {
      seen.push_back("image " + std::to_string(id.real == sprite) + " " +
                     std::to_string(int(calls.Real("sprite_get_width", {RValue_Real(sprite)}))));
    } else if (sub == 62) {
      // A slow download may first report progress (status 1), a map without the reply's fields.
      if (field("status").real == 1) return;
      RValue headers = field("response_headers");
      std::string type = BuiltinCalls::Text(calls.Call("ds_map_find_value", {headers, calls.Str("Content-Type")}));
      seen.push_back("http " + std::to_string(id.real == httpId) + " " + BuiltinCalls::Text(field("result")) + " " +
                     std::to_string(int(field("http_status").real)) + " " + type);
    } else {
      seen.push_back("saved " + std::to_string(id.real == saveId) + " " + std::to_string(int(field("status").real)));
    }
  };
  ASSERT_EQ(Run({"-testframes", "300"}), 0);
  // The downloads may end in either order.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"http 1 hello /level 200 text/plain", "image 1 5", "saved 1 1"}));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.org/help"});
  EXPECT_EQ(Async_RequestCount(), 0);
  // The saved byte is in the folder "default" of the save area.
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::recursive_directory_iterator(data.path))
    if (f.is_regular_file()) files.push_back(f.path().parent_path().filename().string() + "/" + f.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"default/slot.bin"});
}

// A save started from the Async Save/Load event of another waits for the stage's next run: each save of the
// chain gets its event at a later step than the one that started it, and every step ends.
TEST_F(GameAsyncWorkTest, ASaveStartedFromASaveEventIsDeliveredAtALaterStep) {
  game.objects[0].events.push_back({7, 72, game.CodeIndex("zbl_Object_obj_logger_7_72")});
  Write();
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  BuiltinCalls calls;
  double buffer = -1;
  std::vector<double> ids;
  std::vector<std::pair<double, int>> events;  // (id, step) of each save event
  auto save = [&] {
    ids.push_back(calls.Real("buffer_save_async", {RValue_Real(buffer), calls.Str("chain.bin"), RValue_Real(0),
                                                   RValue_Real(1)}));
  };
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      buffer = calls.Real("buffer_create", {RValue_Real(1), RValue_Real(1), RValue_Real(1)});
      save();
    }
    if (g_CurrentEvent.type != 7 || g_CurrentEvent.subtype != 72) return;
    RValue id = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("id")});
    events.push_back({id.real, g_Frame});
    // Each event saves again, five saves in all.
    if (ids.size() < 5) save();
  };
  ASSERT_EQ(Run({"-testframes", "10"}), 0);
  ASSERT_EQ(events.size(), 5u);
  // The first save, started in a begin step, is delivered in that step's stage.
  EXPECT_EQ(events[0].second, 1);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].first, ids[i]) << i;
    if (i > 0) {
      EXPECT_GT(events[i].second, events[i - 1].second) << i;
    }
  }
  EXPECT_EQ(Async_RequestCount(), 0);
}

// A load or a download into a buffer deleted before it came never reaches the buffer made next in the same
// slot: both events report failure and the new buffers keep their size, position and bytes.
TEST_F(GameAsyncWorkTest, RequestsIntoADeletedBufferLeaveTheNextBufferInItsSlotAlone) {
  game.objects[0].events.push_back({7, 72, game.CodeIndex("zbl_Object_obj_logger_7_72")});
  game.objects[0].events.push_back({7, 62, game.CodeIndex("zbl_Object_obj_logger_7_62")});
  Write();
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  httptest::Server server([](const httptest::Request& r) { return httptest::Response(200, "reply to " + r.path); });
  BuiltinCalls calls;
  auto num = [](double d) { return RValue_Real(d); };
  double loadId = -2, httpId = -2;
  double deleted[2] = {-2, -2}, reused[2] = {-3, -3};
  std::map<double, double> status;   // by request id
  std::vector<std::string> after;    // each reused buffer's size, position and bytes once both events came
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      double file = calls.Real("buffer_create", {num(10), num(1), num(1)});
      for (int i = 0; i < 10; ++i) calls.Call("buffer_write", {num(file), num(1), num('0' + i)});
      calls.Call("buffer_save", {num(file), calls.Str("ten.bin")});
      calls.Call("buffer_delete", {num(file)});
      for (double& b : deleted) b = calls.Real("buffer_create", {num(2), num(0), num(1)});
      loadId = calls.Real("buffer_load_async", {num(deleted[0]), calls.Str("ten.bin"), num(0), num(-1)});
      httpId = calls.Real("http_request", {calls.Str(server.Url("/into").c_str()), calls.Str("GET"), num(-1),
                                           num(deleted[1])});
      for (double b : deleted) calls.Call("buffer_delete", {num(b)});
      for (double& b : reused) {
        b = calls.Real("buffer_create", {num(2), num(0), num(1)});
        calls.Call("buffer_write", {num(b), num(1), num('a')});
      }
    }
    if (e == "BeginStep" && status.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_CurrentEvent.type != 7 || (g_CurrentEvent.subtype != 62 && g_CurrentEvent.subtype != 72)) return;
    auto field = [&](const char* key) {
      return calls.Call("ds_map_find_value", {num(g_AsyncLoadMap), calls.Str(key)}).real;
    };
    if (g_CurrentEvent.subtype == 62 && field("status") == 1) return;  // progress
    status[field("id")] = field("status");
    if (status.size() < 2) return;
    for (double b : reused) {
      std::string bytes;
      for (int i = 0; i < 2; ++i) {
        RValue byte = calls.Call("buffer_peek", {num(b), num(i), num(1)});
        bytes += char(RValue_ToReal(&byte));
      }
      after.push_back(std::to_string(int(calls.Real("buffer_get_size", {num(b)}))) + " " +
                      std::to_string(int(calls.Real("buffer_tell", {num(b)}))) + " " + bytes);
    }
  };
  ASSERT_EQ(Run({"-testframes", "200"}), 0);
  EXPECT_EQ(reused[0], deleted[0]);
  EXPECT_EQ(reused[1], deleted[1]);
  EXPECT_EQ(status, (std::map<double, double>{{loadId, 0}, {httpId, -1}}));
  EXPECT_EQ(after, (std::vector<std::string>{std::string("2 1 a\0", 6), std::string("2 1 a\0", 6)}));
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A method text that is not one token (line breaks, spaces) is refused by http_request: -1, no request, no event.
TEST_F(GameAsyncWorkTest, AMethodWithLineBreaksSendsNothing) {
  game.objects[0].events.push_back({7, 62, game.CodeIndex("zbl_Object_obj_logger_7_62")});
  Write();
  httptest::Server server([](const httptest::Request& r) { return httptest::Response(200, r.method + " " + r.path); });
  BuiltinCalls calls;
  std::vector<double> refused;
  std::vector<std::string> results;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      for (const char* method : {"GET /other HTTP/1.1\r\nX-Injected: yes\r\nX-Pad:", "GET\n", "G T"})
        refused.push_back(calls.Real("http_request", {calls.Str(server.Url("/a").c_str()), calls.Str(method),
                                                      RValue_Real(-1), calls.Str("")}));
      calls.Real("http_request",
                 {calls.Str(server.Url("/b").c_str()), calls.Str("GET"), RValue_Real(-1), calls.Str("")});
    }
    if (e == "BeginStep" && results.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_CurrentEvent.type != 7 || g_CurrentEvent.subtype != 62) return;
    RValue status = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("status")});
    if (status.real == 1) return;  // progress
    RValue result = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("result")});
    results.push_back(BuiltinCalls::Text(result));
  };
  ASSERT_EQ(Run({"-testframes", "100"}), 0);
  EXPECT_EQ(refused, (std::vector<double>{-1, -1, -1}));
  EXPECT_EQ(results, std::vector<std::string>{"GET /b"});
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/b");
}

// A buffer handed to an event is deleted after the event unless the event's code deleted it and made
// another in its slot: the new buffer is the game's. Both producers that hand buffers: the audio
// recording's event and a posted map event.
TEST_F(GameAsyncWorkTest, TheCleanUpLeavesABufferMadeInTheEventBufferSlot) {
  game.objects[0].events.push_back({7, 73, game.CodeIndex("zbl_Object_obj_logger_7_73")});
  game.objects[0].events.push_back({7, 75, game.CodeIndex("zbl_Object_obj_logger_7_75")});
  Write();
  BuiltinCalls calls;
  struct Slot {
    int32_t subtype, index = -1, remade = -1;
    bool sameAddress = false, kept = false;
    double byte = -1;
  };
  std::vector<Slot> slots = {{73}, {75}};
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // One producer after the other, each checked two steps after its post.
    if (e == "BeginStep" && g_Frame == 2) {
      // The recording's own path: a buffer from the audio system's hook, posted with its event.
      slots[0].index = Audio_Host().createBuffer(16);
      Audio_Host().postAsyncEvent(73, {{"buffer_id", double(slots[0].index)}}, slots[0].index);
    }
    if (e == "BeginStep" && (g_Frame == 4 || g_Frame == 6)) {
      Slot& s = slots[g_Frame == 4 ? 0 : 1];
      s.kept = Buffer_Get(s.index) != nullptr;
      uint8_t* data = nullptr;
      size_t size = 0, used = 0;
      if (s.kept && Buffer_GetBlock(s.index, &data, &size, &used) && used > 0) s.byte = data[0];
      if (s.kept) calls.Call("buffer_delete", {RValue_Real(s.index)});
    }
    if (e == "BeginStep" && g_Frame == 4) {
      slots[1].index = Buffer_Create(16, eBufferKind_Grow, 1);
      Async_PostMapEvent(DsMap_Create(), 75, slots[1].index);
    }
    if (g_CurrentEvent.type != 7) return;
    for (Slot& s : slots) {
      if (g_CurrentEvent.subtype != s.subtype) continue;
      const Buffer_Standard* before = Buffer_Get(s.index);
      calls.Call("buffer_delete", {RValue_Real(s.index)});
      s.remade = int32_t(calls.Real("buffer_create", {RValue_Real(16), RValue_Real(1), RValue_Real(1)}));
      s.sameAddress = Buffer_Get(s.remade) == before;
      calls.Call("buffer_write", {RValue_Real(s.remade), RValue_Real(1), RValue_Real(77)});
    }
  };
  ASSERT_EQ(Run({"-testframes", "7"}), 0);
  for (const Slot& s : slots) {
    EXPECT_EQ(s.remade, s.index) << s.subtype << ": the new buffer takes the freed slot";
    EXPECT_TRUE(s.kept) << s.subtype << (s.sameAddress ? " (at the same address)" : "");
    EXPECT_EQ(s.byte, 77) << s.subtype;
  }
}

// A sprite or a background added from a URL whose download is no image: its image event comes, and the debug
// console has one line for it, the sprites' text naming the URL.
TEST_F(GameAsyncWorkTest, AnUndecodableDownloadLogsOneLine) {
  game.objects[0].events.push_back({7, 60, game.CodeIndex("zbl_Object_obj_logger_7_60")});
  Write();
  httptest::Server server([](const httptest::Request&) { return httptest::Response(200, "no picture here"); });
  static std::string debugLines;
  zb::sys::ConsoleTapFn savedTap = zb::sys::g_ConsoleTap;
  zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind kind, const std::string& text) {
    if (kind == zb::sys::ConsoleKind::Debug && text.find("decode") != std::string::npos) debugLines += text;
  };
  struct Case {
    const char* add;
    std::vector<double> flags;  // the arguments after the URL
  } cases[] = {{"sprite_add", {1, 0, 0, 0, 0}}, {"background_add", {0, 0}}};
  for (const Case& c : cases) {
    debugLines.clear();
    const std::string url = server.Url(std::string("/") + c.add);
    BuiltinCalls calls;
    int events = 0;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "BeginStep" && g_Frame == 1) {
        std::vector<RValue> args{calls.Str(url.c_str())};
        for (double f : c.flags) args.push_back(RValue_Real(f));
        EXPECT_GE(calls.Real(c.add, args), 0) << c.add;
      }
      if (g_CurrentEvent.type == 7 && g_CurrentEvent.subtype == 60 && ++events == 1) calls.Call("game_end", {});
      // The worker needs real time; the frames wait for it a little.
      if (e == "BeginStep" && events == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    ASSERT_EQ(Run({"-testframes", "3000"}), 0) << c.add;
    EXPECT_EQ(events, 1) << c.add;
    EXPECT_EQ(debugLines, "Failed to decode data in Sprite_Add " + url + "\n") << c.add;
  }
  zb::sys::g_ConsoleTap = savedTap;
}

}  // namespace
