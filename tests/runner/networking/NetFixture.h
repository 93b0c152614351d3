// A loaded mini game whose object handles the networking event, a log of every event with its map, and
// helpers that pump the network update and talk to it through bare loopback sockets.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Sockets.h"
#include "runner/assets/Async_Events.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Network_Rely.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/function/BuiltinCalls.h"

namespace nettest {

// One networking event as game code saw it.
struct Seen {
  int type = -1;
  int id = -1;
  int socket = -1;
  int succeeded = -1;
  int port = -1;
  int otherPort = -1;
  std::string ip;
  std::string payload;
  int bufferId = -1;
};

inline std::vector<Seen>& Events() {
  static std::vector<Seen> e;
  return e;
}
inline std::string& Errors() {
  static std::string e;
  return e;
}
inline std::string& ConsoleText() {
  static std::string t;
  return t;
}
// What the current test does inside each event (after it is logged).
inline std::function<void(const Seen&)>& OnEvent() {
  static std::function<void(const Seen&)> f;
  return f;
}

struct CollectConsole : tagIConsole {
  void Output(const char* format, ...) override {
    char text[4096];
    va_list a;
    va_start(a, format);
    vsnprintf(text, sizeof text, format, a);
    va_end(a);
    ConsoleText() += text;
  }
};

class NetTest : public ::testing::Test, public BuiltinCalls {
 protected:
  static void SetUpTestSuite() {
    int32_t index = -1;
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
    if (!Function_Find("ds_map_create", &index)) Function_Data_Structures_Init();
    if (!Function_Find("network_create_socket", &index)) Function_Network_Init(false);
  }

  void SetUp() override {
    Events().clear();
    Errors().clear();
    ConsoleText().clear();
    OnEvent() = nullptr;
    zbb::Game g = fixture::MiniGame();
    g.objects[3].events.push_back({7, 68, g.CodeIndex("zbl_Object_obj_other_Other_68")});
    bytes = fixture::Build(g);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    BuildObjectEventLists();
    listener = new CInstance(0, 0, 100000, 3, true);
    g_AssetServices.eventCodeRunner = [](const CEvent&, CInstance*, CInstance*) {
      Events().push_back(Current());
      if (OnEvent()) OnEvent()(Events().back());
      return true;
    };
    g_CoreServices.runtimeErrorHook = [](const char* t) { Errors() += t; };
    savedConsole = g_DebugConsole;
    g_DebugConsole = &console;
    g_NetworkOptions = NetworkOptions{};
  }

  void TearDown() override {
    OnEvent() = nullptr;
    Network_DestroyAll();
    // Nothing a test left unsent waits for a later test's steps.
    Network_FinishClosing(0);
    RelyReset();
    g_NetworkSendTo = zb::net::SendTo;
    Release();
    Buffer_FreeAll();
    // The networking event's result map stays between events; it and every other structure go here.
    DataStructures_FreeAll();
    delete listener;
    g_AssetServices.eventCodeRunner = nullptr;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_DebugConsole = savedConsole;
    UnloadGameData();
  }

  // The event's map as the test reads it, with the bytes of its buffer.
  static Seen Current() {
    Seen s;
    int32_t map = g_AsyncLoadMap;
    BuiltinCalls calls;
    auto num = [&](const char* key) {
      RValue v = calls.Call("ds_map_find_value", {RValue_Real(map), calls.Str(key)});
      return v.Kind() == VALUE_REAL ? int(v.real) : -1;
    };
    s.type = num("type");
    s.id = num("id");
    s.socket = num("socket");
    s.succeeded = num("succeeded");
    s.port = num("port");
    s.otherPort = num("other_port");
    s.ip = BuiltinCalls::Text(calls.Call("ds_map_find_value", {RValue_Real(map), calls.Str("ip")}));
    if (s.type == 3) {
      s.bufferId = num("buffer");
      uint8_t* data = nullptr;
      size_t size = 0, used = 0;
      int n = num("size");
      if (Buffer_GetBlock(s.bufferId, &data, &size, &used) && n >= 0 && size_t(n) <= size)
        s.payload.assign(reinterpret_cast<char*>(data), size_t(n));
    }
    return s;
  }

  // Runs the update until the predicate holds (true) or two seconds pass (false).
  static bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      Network_Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static void Pump(int steps) {
    for (int i = 0; i < steps; ++i) {
      Network_Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static bool EventCount(size_t n) { return Events().size() >= n; }

  // A port nothing listens on now.
  static int FreePort(int type = SOCK_STREAM) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  // A buffer holding the text, released at the end of the test.
  int Buffer(const std::string& text) {
    int32_t id = Buffer_Create(int32_t(text.empty() ? 1 : text.size()), 0, 1);
    uint8_t* data = nullptr;
    size_t size = 0, used = 0;
    Buffer_GetBlock(id, &data, &size, &used);
    std::copy(text.begin(), text.end(), data);
    buffers.push_back(id);
    return id;
  }

  // A bare loopback client connected to the port (blocking), or -1.
  static int BareClient(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  static void Write(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Bytes the peer sent within a second (stops at the count or when the peer closes).
  static std::string ReadSome(int fd, size_t want) {
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    char chunk[256];
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
      ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0) break;
      if (n > 0) out.append(chunk, size_t(n));
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
  }
  // Whether the peer has closed the connection within a second (after any bytes it sent).
  static bool PeerClosed(int fd) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    char chunk[256];
    while (std::chrono::steady_clock::now() < end) {
      Network_Update();
      ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static std::string Frame(const std::string& payload, uint32_t claimed) {
    std::string h(12, '\0');
    Network_WriteWord(reinterpret_cast<uint8_t*>(&h[0]), kPacketMagic);
    Network_WriteWord(reinterpret_cast<uint8_t*>(&h[4]), 12);
    Network_WriteWord(reinterpret_cast<uint8_t*>(&h[8]), claimed);
    return h + payload;
  }
  static std::string Frame(const std::string& payload) { return Frame(payload, uint32_t(payload.size())); }

  std::vector<uint8_t> bytes;
  CInstance* listener = nullptr;
  std::vector<int> buffers;
  CollectConsole console;
  tagIConsole* savedConsole = nullptr;
};

}  // namespace nettest
