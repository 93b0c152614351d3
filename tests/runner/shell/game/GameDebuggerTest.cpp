// The debugger link in the assembled program: -debug opens it on the loopback and the frame loop serves it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Room_Change.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/shell/RunState.h"
#include "tests/runner/core/Code/ConsoleCapture.h"
#include "tests/runner/function/BuiltinCalls.h"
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

// A request: the words, at least 44 bytes, with its length in word 2.
std::string Request(const std::vector<uint32_t>& words) {
  std::string out(words.size() * 4, '\0');
  std::memcpy(&out[0], words.data(), out.size());
  if (out.size() < 44) out.resize(44, '\0');
  uint32_t n = uint32_t(out.size());
  std::memcpy(&out[8], &n, 4);
  return out;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t w = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&w, &bytes[at], 4);
  return w;
}

// A debugger on the loopback that has shaken hands with the link; it reads large replies quickly.
class Debugger {
 public:
  explicit Debugger(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || Read(kGreetingSize).size() != size_t(kGreetingSize))
      return;
    std::vector<uint8_t> answer = Network_GreetingReply();
    Send(std::string(answer.begin(), answer.end()));
    ready = Read(12).size() == 12;
  }
  ~Debugger() { ::close(fd); }
  void Send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return;
      at += size_t(sent);
    }
  }
  // Exactly n bytes within a minute; fewer when the link is silent or gone.
  std::string Read(size_t n) {
    std::string out;
    std::vector<char> chunk(65536);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
      ssize_t got = ::recv(fd, chunk.data(), std::min(chunk.size(), n - out.size()), MSG_DONTWAIT);
      if (got == 0) break;
      if (got > 0) out.append(chunk.data(), size_t(got));
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }
  // A request and its whole reply, as long as its length word says.
  std::string Ask(const std::string& request) {
    Send(request);
    std::string reply = Read(8);
    if (reply.size() == 8 && WordAt(reply, 4) > 8) reply += Read(WordAt(reply, 4) - 8);
    return reply;
  }
  bool ready = false;

 private:
  int fd = -1;
};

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
  // Runs the game with a debugger on its own thread; each frame gives the debugger 2 ms of real time
  // until it is done (or a loaded machine's two minutes have passed). `frame` runs in every Begin Step.
  void RunWithDebugger(const std::function<void(int port)>& debugger, const std::function<void()>& frame) {
    int port = Debug_Open(0);
    ASSERT_GT(port, 0);
    std::atomic<bool> done{false};
    std::thread thread([&] {
      debugger(port);
      done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "BeginStep" && frame) frame();
      if (e != "BeginStep") return;
      if (done || std::chrono::steady_clock::now() > deadline) g_NewRoom = kRoomChangeEndGame;
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    EXPECT_EQ(RunWithDebug(std::numeric_limits<int32_t>::max()), 0);
    thread.join();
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

// Read commands answer at most the packet limit: a batch counts the items it holds, and a reply with a
// count of its own says how many items follow; the memory of a large reply is given back.
TEST_F(GameDebuggerTest, RepliesStayWithinThePacketLimitAndCountWhatTheyHold) {
  std::atomic<int32_t> buffer{-1};
  std::string batch, instances, picked;
  size_t keptAfter = std::numeric_limits<size_t>::max();
  constexpr uint32_t kAsked = 20000, kInstances = 200000;
  RunWithDebugger(
      [&](int port) {
        Debugger d(port);
        if (!d.ready) return;
        while (buffer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<uint32_t> words = {kDebugPacketMagic, 44, 0, 19, kAsked};
        for (uint32_t i = 0; i < kAsked; ++i) words.insert(words.end(), {16, 1, uint32_t(buffer), 0});
        batch = d.Ask(Request(words));
        words = {kDebugPacketMagic, 44, 0, 7, kInstances};
        words.insert(words.end(), kInstances, 100001);
        instances = d.Ask(Request(words));
        picked = d.Ask(Request({kDebugPacketMagic, 44, 0, 15}));
      },
      [&] {
        if (buffer < 0) buffer = Buffer_Create(4096, 0, 1);
        keptAfter = g_DebugLink.reply.data.capacity();
      });
  // Each batch item: its command, the buffer index, six words and a 1024-byte page.
  constexpr size_t kItem = 4 + 4 + 24 + 1024;
  ASSERT_GE(batch.size(), 16u);
  EXPECT_LE(batch.size(), size_t(kDebugReplyLimit));
  EXPECT_EQ(WordAt(batch, 4), batch.size());
  uint32_t items = WordAt(batch, 12);
  EXPECT_GT(items, 0u);
  EXPECT_LT(items, kAsked);
  EXPECT_EQ(batch.size(), 16 + items * kItem) << "the count says what the reply holds";
  EXPECT_GT(batch.size() + kItem, size_t(kDebugReplyLimit)) << "the reply holds what fits";
  for (uint32_t i = 0; i < items; i += 997) EXPECT_EQ(WordAt(batch, 16 + i * kItem), 16u) << "item " << i;
  // The same instance every time: the items are equal, and the count gives their size.
  ASSERT_GE(instances.size(), 16u);
  EXPECT_LE(instances.size(), size_t(kDebugReplyLimit));
  uint32_t count = WordAt(instances, 12);
  ASSERT_GT(count, 1u);
  EXPECT_LT(count, kInstances);
  size_t each = (instances.size() - 16) / count;
  EXPECT_EQ(16 + count * each, instances.size());
  EXPECT_EQ(WordAt(instances, 16), 100001u);
  EXPECT_EQ(instances.compare(16, each, instances, 16 + (count - 1) * each, each), 0);
  EXPECT_GT(instances.size() + each, size_t(kDebugReplyLimit));
  EXPECT_EQ(picked.size(), 16u) << "the link still answers";
  EXPECT_LE(keptAfter, size_t(kDebugReplyKept));
}

// The game's code is native: a breakpoint on it and a step are refused, with a line that says so.
TEST_F(GameDebuggerTest, BreakpointsAndStepsOnNativeCodeAreRefused) {
  consoletest::ConsoleCapture console;
  tagIConsole* saved = g_ReleaseConsole;
  g_ReleaseConsole = &console;
  std::atomic<uint32_t> handle{0};
  std::string picked;
  int32_t breakpoints = -1, stepMode = -2;
  RunWithDebugger(
      [&](int port) {
        Debugger d(port);
        if (!d.ready) return;
        while (handle == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        d.Send(Request({kDebugPacketMagic, 44, 0, 9, 1, handle + 4, 0, 1, 0}));
        d.Send(Request({kDebugPacketMagic, 44, 0, 6, 0}));
        picked = d.Ask(Request({kDebugPacketMagic, 44, 0, 15}));  // answered after the two before it
      },
      [&] {
        for (CCode* c = Code_ListHead(); c && handle == 0; c = c->next)
          if (!c->bytecode) handle = VMDebug_CodeHandle(c, 0);
        breakpoints = Breakpoints_Count();
        stepMode = g_DebugStep.mode;
      });
  g_ReleaseConsole = saved;
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(picked.size(), 16u);
  EXPECT_NE(console.text.find("where a breakpoint cannot stop"), std::string::npos) << console.text;
  EXPECT_NE(console.text.find("Debugger step refused: the game's code is native"), std::string::npos) << console.text;
  EXPECT_EQ(breakpoints, 0);
  EXPECT_EQ(stepMode, -1);
}

// A debugger packet shorter than 44 bytes is still a request; bytes that are no debugger packet become a
// networking event of the game.
TEST_F(GameDebuggerTest, ShortRequestsAreAnsweredAndOtherBytesAreData) {
  game.objects[0].events.push_back({7, 68, game.CodeIndex("zbl_Object_obj_logger_7_68")});
  Write();
  std::string shortReply, laterReply;
  std::vector<std::string> data;
  BuiltinCalls calls;
  std::atomic<bool> dataSeen{false};
  int port = Debug_Open(0);
  ASSERT_GT(port, 0);
  std::atomic<bool> done{false};
  std::thread debugger([&] {
    Debugger d(port);
    if (d.ready) {
      std::string request = Request({kDebugPacketMagic, 44, 0, 15}).substr(0, 20);
      uint32_t twenty = 20;
      std::memcpy(&request[8], &twenty, 4);
      shortReply = d.Ask(request);
      std::string framed(12, '\0');
      const uint32_t header[3] = {kPacketMagic, kPacketHeaderSize, 5};
      std::memcpy(&framed[0], header, sizeof header);
      d.Send(framed + "hello");
      for (int i = 0; i < 20000 && !dataSeen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      laterReply = d.Ask(Request({kDebugPacketMagic, 44, 0, 15}));
    }
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (g_CurrentEvent.type == 7 && g_CurrentEvent.subtype == 68) {
      RValue buffer = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("buffer")});
      RValue size = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("size")});
      uint8_t* bytes = nullptr;
      size_t capacity = 0, used = 0;
      if (Buffer_GetBlock(int32_t(buffer.real), &bytes, &capacity, &used) && size.real <= double(capacity))
        data.emplace_back(reinterpret_cast<char*>(bytes), size_t(size.real));
      dataSeen = true;
    }
    if (e != "BeginStep") return;
    if (done || std::chrono::steady_clock::now() > deadline) g_NewRoom = kRoomChangeEndGame;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  EXPECT_EQ(RunWithDebug(std::numeric_limits<int32_t>::max()), 0);
  debugger.join();
  ASSERT_EQ(shortReply.size(), 16u) << "the connection was dropped";
  EXPECT_EQ(WordAt(shortReply, 8), 15u);
  EXPECT_EQ(data, std::vector<std::string>{"hello"});
  EXPECT_EQ(laterReply.size(), 16u);
}

}  // namespace
