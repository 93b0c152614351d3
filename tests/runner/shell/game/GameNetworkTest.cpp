// The network built-ins and the networking event reach game code through the assembled program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "runner/assets/Async_Events.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class GameNetworkTest : public GameRunTest {};

TEST_F(GameNetworkTest, GameCodeTalksToItselfThroughAServer) {
  game.objects[0].events.push_back({7, 68, game.CodeIndex("zbl_Object_obj_logger_7_68")});
  Write();
  int port = FreePort();
  std::vector<std::string> seen;
  BuiltinCalls calls;
  int client = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      calls.Call("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(4)});
      client = int(calls.Real("network_create_socket", {RValue_Real(0)}));
      double rc = calls.Real("network_connect", {RValue_Real(client), calls.Str("127.0.0.1"), RValue_Real(port)});
      seen.push_back("connect " + std::to_string(int(rc)));
      int32_t buffer = int32_t(calls.Real("buffer_create", {RValue_Real(8), RValue_Real(0), RValue_Real(1)}));
      calls.Call("buffer_write", {RValue_Real(buffer), RValue_Real(11), calls.Str("ping")});
      seen.push_back("sent " + std::to_string(int(calls.Real(
                                   "network_send_packet", {RValue_Real(client), RValue_Real(buffer), RValue_Real(5)}))));
    }
    if (g_CurrentEvent.type == 7 && g_CurrentEvent.subtype == 68) {
      RValue type = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("type")});
      std::string line = "event " + std::to_string(int(type.real));
      if (type.real == 1) line += " frame " + std::to_string(g_Frame);
      if (type.real == 3) {
        RValue buffer = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("buffer")});
        line += " " + BuiltinCalls::Text(calls.Call("buffer_read", {buffer, RValue_Real(11)}));
      }
      seen.push_back(line);
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  // The connect event comes inside the blocking connect; the data arrives in a step's network update.
  std::vector<std::string> expect = {"event 1 frame 1", "connect 0", "sent 17", "event 3 ping"};
  EXPECT_EQ(seen, expect);
}

}  // namespace
