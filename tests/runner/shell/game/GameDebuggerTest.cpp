// The debugger link in the assembled program: -debug opens it on the loopback and the frame loop serves it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "runner/core/Code/Room_Change.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/shell/RunState.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Reads exactly n bytes within twenty seconds (a loaded machine may be slow to serve); fewer when the
// peer is silent or gone.
std::string ReadBytes(int fd, size_t n) {
  std::string out;
  char chunk[256];
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (out.size() < n && std::chrono::steady_clock::now() < end) {
    ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, n - out.size()), MSG_DONTWAIT);
    if (got == 0) break;
    if (got > 0) out.append(chunk, size_t(got));
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return out;
}

// A debugger: connects, answers the greeting and asks for the picked instance.
std::string PickedInstanceReply(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ReadBytes(fd, kGreetingSize).size() == size_t(kGreetingSize)) {
    std::vector<uint8_t> answer = Network_GreetingReply();
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    if (ReadBytes(fd, 12).size() == 12) {
      uint32_t request[11] = {kDebugPacketMagic, 44, 44, 15};
      ::send(fd, request, sizeof request, MSG_NOSIGNAL);
      reply = ReadBytes(fd, 16);
    }
  }
  ::close(fd);
  return reply;
}

class GameDebuggerTest : public GameRunTest {
 protected:
  void TearDown() override {
    Debug_Close();
    Network_DestroyAll();
    GameRunTest::TearDown();
  }
  // The program with -debug, which counts only before the game's name.
  int RunWithDebug(int frames) {
    std::vector<std::string> args = {"MorvelEditor", "-debug", "-headless", "-testnowait", "-game", gameFile,
                                     "-testframes", std::to_string(frames)};
    return RunWholeProgram(std::move(args));
  }
};

TEST_F(GameDebuggerTest, TheFrameLoopServesADebuggerWhileTheGameRuns) {
  // Opened first on a port of the system's choosing; -debug then keeps this one link.
  int port = Debug_Open(0);
  ASSERT_GT(port, 0);
  std::atomic<bool> done{false};
  std::string reply;
  std::thread debugger([&] {
    reply = PickedInstanceReply(port);
    done = true;
  });
  bool connectedDuringGame = false;
  // Frames run on a virtual clock: each gives the debugger 2 ms of real time until it has its reply
  // (or a loaded machine's minute has passed), and the game then ends.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->id != 100001) return;
    connectedDuringGame |= Debug_IsConnected();
    if (done || std::chrono::steady_clock::now() > deadline) g_NewRoom = kRoomChangeEndGame;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  EXPECT_EQ(RunWithDebug(std::numeric_limits<int32_t>::max()), 0);
  debugger.join();
  ASSERT_EQ(reply.size(), 16u);
  uint32_t words[4];
  std::memcpy(words, reply.data(), 16);
  EXPECT_EQ(words[0], kDebugPacketMagic);
  EXPECT_EQ(words[1], 16u);
  EXPECT_EQ(words[2], 15u);
  EXPECT_EQ(words[3], 0xFFFFFFFFu);
  EXPECT_TRUE(connectedDuringGame);
}

TEST_F(GameDebuggerTest, OnlyTheDebugSwitchOpensTheLinkAndTheEndClosesIt) {
  bool openDuringGame = false;
  int32_t port = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->id != 100001) return;
    openDuringGame |= g_DebugLink.server != nullptr;
    if (g_DebugLink.server) port = g_DebugLink.server->main->port;
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_FALSE(openDuringGame);
  EXPECT_EQ(RunWithDebug(2), 0);
  EXPECT_EQ(g_DebugLink.server, nullptr) << "closed at the end of the run";
  if (openDuringGame) {
    EXPECT_EQ(port, kDebugLinkPort);
    return;
  }
  // Without a link the port must be taken by another program.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(kDebugLinkPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::close(fd);
}

}  // namespace
