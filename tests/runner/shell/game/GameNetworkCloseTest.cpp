// Closing a socket through bytecode game code: what a send answered as sent reaches the peer whole and
// the connection ends cleanly, also when the peer sent bytes the game never read.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/runner/shell/game/BytecodeGameFixture.h"

namespace gamenetclose {

constexpr int32_t kBig = 12 * 1024 * 1024;
constexpr int32_t kBlock = 65536;
constexpr int kTries = 100000;

// The bytes the game sends: 64 KiB blocks of the little-endian words 0 to 16383, cut to the size.
std::string Pattern(int32_t size) {
  std::string bytes(size_t(size), '\0');
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = uint32_t((i % kBlock) / 4);
    for (size_t b = 0; b < 4; ++b) bytes[i + b] = char((word >> (8 * b)) & 0xFF);
  }
  return bytes;
}

int Listener(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A loopback peer on a thread of its own. It takes the game's connection and at once sends two short
// lines, then listens on a second port: the game's connect there succeeds only once the lines are on
// their way. A reading peer then reads (after a delay when asked) until the game's end of the connection
// (or a reset); a peer that does not read holds the connection until it is stopped. At the end it leaves a file in the game's folder.
class LinePeer {
 public:
  LinePeer(bool reads, int readDelayMs, std::filesystem::path doneFile)
      : reads(reads), readDelayMs(readDelayMs), doneFile(std::move(doneFile)) {
    fd = Listener(0);
    port = PortOf(fd);
    int probe = Listener(0);
    signalPort = PortOf(probe);
    ::close(probe);
    thread = std::thread([this] { Serve(std::chrono::steady_clock::now() + std::chrono::seconds(30)); });
  }
  ~LinePeer() { Join(); }
  void Join() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int port = 0, signalPort = 0;
  std::string bytes;
  bool ended = false, reset = false;

 private:
  static int Left(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(0, left.count()));
  }
  static int AcceptWithin(int listener, std::chrono::steady_clock::time_point end) {
    pollfd p{listener, POLLIN, 0};
    return ::poll(&p, 1, Left(end)) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
  }
  void Serve(std::chrono::steady_clock::time_point end) {
    int c = AcceptWithin(fd, end);
    if (c >= 0) {
      for (const char* line : {"hello\n", "world\n"}) ::send(c, line, std::strlen(line), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      int signal = Listener(signalPort);
      int s = signal >= 0 ? AcceptWithin(signal, end) : -1;
      if (s >= 0) ::close(s);
      if (signal >= 0) ::close(signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(readDelayMs));
      if (reads) Read(c, end);
      while (!reads && !stop && Left(end) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ::close(c);
    }
    std::ofstream(doneFile) << "done";
  }
  void Read(int c, std::chrono::steady_clock::time_point end) {
    std::vector<char> chunk(1 << 16);
    for (;;) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, Left(end)) != 1) return;
      ssize_t n = ::recv(c, chunk.data(), chunk.size(), 0);
      if (n <= 0) {
        ended = n == 0;
        reset = n < 0 && errno == ECONNRESET;
        return;
      }
      bytes.append(chunk.data(), size_t(n));
    }
  }
  bool reads;
  int readDelayMs;
  std::filesystem::path doneFile;
  int fd = -1;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// obj_net's Create event: connects to the peer, waits for its signal port, sends the pattern of the size
// raw and destroys the socket at once; then, when asked, ends the game in the same step.
std::string CreateCode(int port, int signalPort, int32_t size, bool endNow) {
  std::string code = R"(
  push.d 0
  conv.d.v
  call.i network_create_socket 1
  pop.v.v self.s
  push.d PORT
  conv.d.v
  push.s "127.0.0.1"
  conv.s.v
  push.v self.s
  call.i network_connect_raw 3
  popz.v
  push.d 0
  pop.v.d self.t
wait:
  push.d 0
  conv.d.v
  call.i network_create_socket 1
  pop.v.v self.g
  push.d SIGNAL
  conv.d.v
  push.s "127.0.0.1"
  conv.s.v
  push.v self.g
  call.i network_connect_raw 3
  pop.v.v self.r
  push.v self.g
  call.i network_destroy 1
  popz.v
  push.v self.r
  push.d 0
  set.d.v eq
  bt ready
  push.v self.t
  push.d 1
  add.d.v
  pop.v.v self.t
  push.v self.t
  push.d TRIES
  set.d.v lt
  bt wait
ready:
  push.s "tries "
  conv.s.v
  push.v self.t
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.d 1
  conv.d.v
  push.d 0
  conv.d.v
  push.d 65536
  conv.d.v
  call.i buffer_create 3
  pop.v.v self.c
  push.d 0
  pop.v.d self.k
fill:
  push.v self.k
  push.d 5
  conv.d.v
  push.v self.c
  call.i buffer_write 3
  popz.v
  push.v self.k
  push.d 1
  add.d.v
  pop.v.v self.k
  push.v self.k
  push.d 16384
  set.d.v lt
  bt fill
  push.d 1
  conv.d.v
  push.d 0
  conv.d.v
  push.d BLOCKS
  push.d 65536
  mul.d.d
  conv.d.v
  call.i buffer_create 3
  pop.v.v self.b
  push.d 0
  pop.v.d self.k
copy:
  push.v self.k
  push.d 65536
  mul.d.v
  push.v self.b
  push.d 65536
  conv.d.v
  push.d 0
  conv.d.v
  push.v self.c
  call.i buffer_copy 5
  popz.v
  push.v self.k
  push.d 1
  add.d.v
  pop.v.v self.k
  push.v self.k
  push.d BLOCKS
  set.d.v lt
  bt copy
  push.d SIZE
  conv.d.v
  push.v self.b
  push.v self.s
  call.i network_send_raw 3
  pop.v.v self.sent
  push.s "sent "
  conv.s.v
  push.v self.sent
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.v self.b
  call.i buffer_delete 1
  popz.v
  push.v self.c
  call.i buffer_delete 1
  popz.v
  push.v self.s
  call.i network_destroy 1
  popz.v
)";
  auto put = [&](const std::string& name, int value) {
    for (size_t at; (at = code.find(name)) != std::string::npos;) code.replace(at, name.size(), std::to_string(value));
  };
  put("SIGNAL", signalPort);
  put("PORT", port);
  put("TRIES", kTries);
  put("BLOCKS", (size + kBlock - 1) / kBlock);
  put("SIZE", size);
  if (endNow) code += "  call.i game_end 0\n  popz.v\n";
  return code;
}

// obj_net's Step event: once the peer's file is there, says so and ends the game.
const char* kStepCode = R"(
  push.s "peer_done"
  conv.s.v
  call.i file_exists 1
  push.d 0
  set.d.v ne
  bf out
  push.s "the peer is done"
  conv.s.v
  call.i show_debug_message 1
  popz.v
  call.i game_end 0
  popz.v
out:
  exit.i
)";

class GameNetworkCloseTest : public BytecodeGameFixture {
 protected:
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Two short lines from the peer wait unread when the game sends 12 MiB and destroys the socket: the peer
// still gets every byte and then the end of the connection, not a reset, whether the game runs on (the
// bytes go out in its later steps) or ends in that step (they go out in the wait at its end); so it does
// after a send the socket took whole, while the peer reads only later. A peer that never reads holds the
// bytes back: the end's wait gives up and says so in the -debugoutput file of the headless run.
TEST_F(GameNetworkCloseTest, ASendThenDestroyArrivesWholeAtAPeerThatSentFirst) {
  struct Case {
    const char* name;
    int32_t size;
    bool peerReads;
    int readDelayMs;
    bool endInThatStep;
  } cases[] = {
      {"the game runs on", kBig, true, 0, false},
      {"the game ends in the step of the close", kBig, true, 0, true},
      {"a send the socket takes whole", 1024 * 1024, true, 300, false},
      {"the peer never reads", kBig, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const char* file : {"peer_done", "output.txt", "debug.txt"}) std::filesystem::remove(dir / file, ec);
    LinePeer peer(c.peerReads, c.readDelayMs, dir / "peer_done");
    zbb::Game game;
    std::string error;
    int32_t create = zbb::AssembleCode(game, "obj_net_Create_0", CreateCode(peer.port, peer.signalPort, c.size, c.endInThatStep),
                                       error);
    ASSERT_GE(create, 0) << error;
    int32_t step = zbb::AssembleCode(game, "obj_net_Step_0", kStepCode, error);
    ASSERT_GE(step, 0) << error;
    AddCreateRoom(game, "obj_net", create);
    game.objects.back().events.push_back({3, 0, step});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, error)) << error;
    ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, error)) << error;
    int code = Run({"-testframes", "100000000", "-output", (dir / "output.txt").string(), "-debugoutput",
                    (dir / "debug.txt").string()});
    peer.Join();
    EXPECT_EQ(code, 0);
    const std::string output = Read(dir / "output.txt"), debug = Read(dir / "debug.txt");
    EXPECT_NE(output.find("sent " + std::to_string(c.size) + "\n"), std::string::npos) << output;
    // The game's wait ended on the peer's signal: the lines were there before the close.
    size_t tries = output.find("tries ");
    ASSERT_NE(tries, std::string::npos) << output;
    EXPECT_LT(std::stoi(output.substr(tries + 6)), kTries);
    const std::string notSent = "bytes not sent to 127.0.0.1 after the socket was closed: the game ended\n";
    if (!c.peerReads) {
      EXPECT_NE(debug.find(notSent), std::string::npos) << debug;
      continue;
    }
    EXPECT_EQ(peer.bytes.size(), size_t(c.size));
    EXPECT_TRUE(peer.bytes == Pattern(c.size)) << "the bytes arrived changed";
    EXPECT_TRUE(peer.ended) << (peer.reset ? "the connection was reset" : "the connection did not end");
    EXPECT_EQ(debug.find("bytes not sent"), std::string::npos) << debug;
    if (!c.endInThatStep) {
      EXPECT_NE(output.find("the peer is done"), std::string::npos) << "the bytes went out only at the game's end";
    }
  }
}

}  // namespace gamenetclose
