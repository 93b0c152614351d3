// The network built-ins and the networking event reach game code through the assembled program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Room_Change.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/shell/RunState.h"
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

// A bare loopback socket of the type, connected to the port (streams) or only made (datagrams).
int BareSocket(int type, int port) {
  int fd = ::socket(AF_INET, type, 0);
  if (type == SOCK_DGRAM) return fd;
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

void SendDatagram(int fd, int port, const std::string& bytes) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// A loopback listener that never accepts nor reads: connections wait in its backlog. Its port goes to `port`.
int SilentPeer(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 8);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Resident memory of the process in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The sockets the process holds open.
int OpenSockets() {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind("socket:", 0) == 0) ++n;
  }
  return n;
}

// One data event as game code saw it.
struct DataSeen {
  int id = -1;
  std::string payload;
};

class GameNetworkTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game.objects[0].events.push_back({7, 68, game.CodeIndex("zbl_Object_obj_logger_7_68")});
    Write();
  }
  // The map's number under the key.
  double MapReal(const char* key) {
    return calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str(key)}).real;
  }
  // Inside a networking event: the data event's slot and payload, or nothing for other types.
  bool Data(DataSeen* seen) {
    if (g_CurrentEvent.type != 7 || g_CurrentEvent.subtype != 68 || MapReal("type") != 3) return false;
    seen->id = int(MapReal("id"));
    uint8_t* data = nullptr;
    size_t capacity = 0, used = 0;
    int size = int(MapReal("size"));
    if (Buffer_GetBlock(int32_t(MapReal("buffer")), &data, &capacity, &used) && size >= 0 && size_t(size) <= capacity)
      seen->payload.assign(reinterpret_cast<char*>(data), size_t(size));
    return true;
  }
  BuiltinCalls calls;
};

TEST_F(GameNetworkTest, GameCodeTalksToItselfThroughAServer) {
  int port = FreePort();
  std::vector<std::string> seen;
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

// An empty datagram is taken off and dropped: the datagrams after it still reach a UDP server and a
// bound UDP socket.
TEST_F(GameNetworkTest, AnEmptyDatagramHoldsUpNothing) {
  int serverPort = FreePort(), socketPort = FreePort();
  int server = -1, socket = -1;
  std::map<int, std::vector<std::string>> seen;
  int peer = BareSocket(SOCK_DGRAM, 0);
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      server = int(calls.Real("network_create_server", {RValue_Real(1), RValue_Real(serverPort), RValue_Real(4)}));
      socket = int(calls.Real("network_create_socket_ext", {RValue_Real(1), RValue_Real(socketPort)}));
      for (int port : {serverPort, socketPort})
        for (const char* text : {"one", "", "two"}) SendDatagram(peer, port, text);
    }
    if (e == "BeginStep" && g_Frame == 2)
      for (int port : {serverPort, socketPort}) SendDatagram(peer, port, "three");
    DataSeen d;
    if (Data(&d)) seen[d.id].push_back(d.payload);
  };
  ASSERT_EQ(Run({"-testframes", "6"}), 0);
  ::close(peer);
  ASSERT_GE(server, 0);
  ASSERT_GE(socket, 0);
  const std::vector<std::string> expect = {"one", "two", "three"};
  EXPECT_EQ(seen[server], expect);
  EXPECT_EQ(seen[socket], expect);
}

// An 8 MiB packet is more than the system takes in one send: the rest goes out in later steps, and the
// server delivers the packet whole as one event, followed by the next packet.
TEST_F(GameNetworkTest, AnEightMebibytePacketArrivesWholeAsOneEvent) {
  constexpr int32_t kSize = 8 * 1024 * 1024;
  int port = FreePort();
  std::vector<DataSeen> seen;
  std::string pattern(size_t(kSize), '\0');
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = char((i * 131 + i / 4096) & 0xFF);
  double sentBig = 0, sentSmall = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      calls.Call("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(4)});
      int client = int(calls.Real("network_create_socket", {RValue_Real(0)}));
      calls.Call("network_connect", {RValue_Real(client), calls.Str("127.0.0.1"), RValue_Real(port)});
      int32_t big = Buffer_Create(kSize, 0, 1), small = Buffer_Create(4, 0, 1);
      uint8_t* data = nullptr;
      size_t capacity = 0, used = 0;
      ASSERT_TRUE(Buffer_GetBlock(big, &data, &capacity, &used));
      std::memcpy(data, pattern.data(), pattern.size());
      ASSERT_TRUE(Buffer_GetBlock(small, &data, &capacity, &used));
      std::memcpy(data, "tail", 4);
      sentBig = calls.Real("network_send_packet", {RValue_Real(client), RValue_Real(big), RValue_Real(kSize)});
      sentSmall = calls.Real("network_send_packet", {RValue_Real(client), RValue_Real(small), RValue_Real(4)});
      Buffer_Delete(big);
      Buffer_Delete(small);
    }
    DataSeen d;
    if (Data(&d)) seen.push_back(d);
    if (e == "BeginStep" && (seen.size() >= 2 || g_Frame > 600)) g_NewRoom = kRoomChangeEndGame;
  };
  ASSERT_EQ(Run({"-testframes", "1000"}), 0);
  EXPECT_EQ(sentBig, kSize + 12);
  EXPECT_EQ(sentSmall, 16);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].payload.size(), size_t(kSize));
  EXPECT_TRUE(seen[0].payload == pattern) << "the big packet arrived changed";
  EXPECT_EQ(seen[1].payload, "tail");
}

// Forty clients each announce the largest packet and send none of it: the server's buffers stay small.
TEST_F(GameNetworkTest, AnnouncedLengthsClaimNoMemoryBeforeTheBytesArrive) {
  constexpr int kClients = 40;
  const uint32_t announced = uint32_t(kNetworkMaxPacket) - kPacketHeaderSize;
  int port = FreePort();
  int server = -1, connects = 0, others = 0;
  std::vector<int> peers;
  int64_t residentBefore = 0, residentAfter = 0;
  size_t held = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (g_CurrentEvent.type == 7 && g_CurrentEvent.subtype == 68) (MapReal("type") == 1 ? connects : others)++;
    if (e != "BeginStep") return;
    if (g_Frame == 1) {
      server = int(calls.Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(64)}));
      residentBefore = ResidentBytes();
    }
    // One client a step: the server takes one a step.
    if (int(peers.size()) < kClients) {
      int fd = BareSocket(SOCK_STREAM, port);
      if (fd < 0) return;
      uint32_t header[3] = {kPacketMagic, kPacketHeaderSize, announced};
      ::send(fd, header, sizeof header, MSG_NOSIGNAL);
      peers.push_back(fd);
    }
    if (g_Frame == kClients + 10) {
      residentAfter = ResidentBytes();
      for (const SocketSlot& slot : g_SocketSlots)
        if (slot.inUse && slot.clientOfServer && slot.socket)
          held += slot.socket->recv.capacity() + slot.socket->delivery.capacity();
      g_NewRoom = kRoomChangeEndGame;
    }
  };
  ASSERT_EQ(Run({"-testframes", std::to_string(kClients + 20)}), 0);
  for (int fd : peers) ::close(fd);
  ASSERT_GE(server, 0);
  EXPECT_EQ(connects, kClients);
  EXPECT_EQ(others, 0) << "a client was dropped or delivered";
  const int64_t claimed = int64_t(kClients) * announced;
  EXPECT_LT(int64_t(held), claimed / 100) << "receive buffers: " << held;
  EXPECT_LT(residentAfter - residentBefore, claimed / 10) << "the program grew by " << residentAfter - residentBefore;
}

// A plain loopback listener on a thread of its own: takes one connection and reads it until the peer
// closes, at most the given time.
class PlainListener {
 public:
  explicit PlainListener(std::chrono::milliseconds limit) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    reader = std::thread([this, limit] { Read(std::chrono::steady_clock::now() + limit); });
  }
  ~PlainListener() { Join(); }
  // Waits for the reader; the bytes it read.
  const std::string& Join() {
    if (reader.joinable()) reader.join();
    if (fd >= 0) ::close(fd);
    fd = -1;
    return bytes;
  }
  int port = 0;
  std::atomic<bool> closedByPeer{false};

 private:
  void Read(std::chrono::steady_clock::time_point end) {
    auto left = [&] {
      return int(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
    };
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left()) != 1) return;
    int c = ::accept(fd, nullptr, nullptr);
    if (c < 0) return;
    std::vector<char> chunk(1 << 16);
    for (;;) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, left()) != 1) break;
      ssize_t n = ::recv(c, chunk.data(), chunk.size(), 0);
      if (n <= 0) {
        closedByPeer = n == 0;
        break;
      }
      bytes.append(chunk.data(), size_t(n));
    }
    ::close(c);
  }
  int fd = -1;
  std::string bytes;
  std::thread reader;
};

// A raw send answered as sent, then network_destroy in the same step: every byte still reaches the peer,
// in the steps after the close while the game runs on, and within the bounded wait when the game ends in
// that step. Then the peer sees the connection closed.
TEST_F(GameNetworkTest, ASendFollowedByDestroyArrivesWhole) {
  constexpr int32_t kSize = 12 * 1024 * 1024;
  std::string pattern(size_t(kSize), '\0');
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = char((i * 131 + i / 4096) & 0xFF);
  for (bool endInThatStep : {false, true}) {
    SCOPED_TRACE(endInThatStep ? "the game ends in the step of the close" : "the game runs on");
    const int socketsBefore = OpenSockets();
    PlainListener listener(std::chrono::seconds(20));
    double sent = 0;
    bool wholeBeforeTheEnd = false;
    auto start = std::chrono::steady_clock::now();
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 1) {
        int client = int(calls.Real("network_create_socket", {RValue_Real(0)}));
        if (calls.Real("network_connect_raw", {RValue_Real(client), calls.Str("127.0.0.1"), RValue_Real(listener.port)}) != 0)
          return;
        int32_t big = Buffer_Create(kSize, 0, 1);
        uint8_t* data = nullptr;
        size_t capacity = 0, used = 0;
        ASSERT_TRUE(Buffer_GetBlock(big, &data, &capacity, &used));
        std::memcpy(data, pattern.data(), pattern.size());
        sent = calls.Real("network_send_raw", {RValue_Real(client), RValue_Real(big), RValue_Real(kSize)});
        Buffer_Delete(big);
        calls.Call("network_destroy", {RValue_Real(client)});
        if (endInThatStep) g_NewRoom = kRoomChangeEndGame;
        return;
      }
      wholeBeforeTheEnd = listener.closedByPeer;
      if (wholeBeforeTheEnd || std::chrono::steady_clock::now() - start > std::chrono::seconds(15))
        g_NewRoom = kRoomChangeEndGame;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(Run({"-testframes", "1000000"}), 0);
    const std::string& got = listener.Join();
    EXPECT_EQ(sent, kSize);
    EXPECT_EQ(got.size(), size_t(kSize));
    EXPECT_TRUE(got == pattern) << "the bytes arrived changed";
    EXPECT_TRUE(listener.closedByPeer);
    if (!endInThatStep) {
      EXPECT_TRUE(wholeBeforeTheEnd) << "the bytes went out only at the game's end";
    }
    // Every socket of the run is closed once the game has ended.
    EXPECT_EQ(OpenSockets(), socketsBefore);
  }
}

// The unsent bytes a socket may hold are bounded from its first send on, and so are those of all sockets
// together, closed ones still sending included: a send past either bound is refused whole, and a send
// within them still goes.
TEST_F(GameNetworkTest, QueuedBytesAreBoundedPerSocketAndInAll) {
  constexpr int32_t kBig = 60 * 1024 * 1024;
  const int socketsBefore = OpenSockets();
  // A peer that never reads: its connections wait in the backlog, and closing it resets them.
  int port = 0;
  int peer = SilentPeer(port);
  std::map<std::string, double> got;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) {
      int socket[3];
      for (int& s : socket) {
        s = int(calls.Real("network_create_socket", {RValue_Real(0)}));
        calls.Call("network_connect_raw", {RValue_Real(s), calls.Str("127.0.0.1"), RValue_Real(port)});
      }
      int32_t over = Buffer_Create(int32_t(kNetworkMaxQueued) + 1, 0, 1), big = Buffer_Create(kBig, 0, 1),
              small = Buffer_Create(1024, 0, 1);
      auto send = [&](int s, int32_t buffer, int32_t n) {
        return calls.Real("network_send_raw", {RValue_Real(s), RValue_Real(buffer), RValue_Real(n)});
      };
      // Refused whole: the big send after it still finds the socket's queue empty.
      got["first send past a socket's bound"] = send(socket[0], over, int32_t(kNetworkMaxQueued) + 1);
      got["first socket's big send"] = send(socket[0], big, kBig);
      got["its send past its bound"] = send(socket[0], big, 16 * 1024 * 1024);
      got["second socket's big send"] = send(socket[1], big, kBig);
      got["third socket's big send, past the total"] = send(socket[2], big, kBig);
      got["third socket's small send"] = send(socket[2], small, 1024);
      // A closed socket's unsent bytes still count.
      calls.Call("network_destroy", {RValue_Real(socket[1])});
      got["third socket's big send, the second closed"] = send(socket[2], big, kBig);
      for (int32_t b : {over, big, small}) Buffer_Delete(b);
      ::close(peer);
      peer = -1;
      for (int s : socket) calls.Call("network_destroy", {RValue_Real(s)});
    }
    if (g_Frame == 3) g_NewRoom = kRoomChangeEndGame;
  };
  ASSERT_EQ(Run({"-testframes", "10"}), 0);
  if (peer >= 0) ::close(peer);
  const std::map<std::string, double> expect = {
      {"first send past a socket's bound", -1},
      {"first socket's big send", kBig},
      {"its send past its bound", -1},
      {"second socket's big send", kBig},
      {"third socket's big send, past the total", -1},
      {"third socket's small send", 1024},
      {"third socket's big send, the second closed", -1},
  };
  EXPECT_EQ(got, expect);
  // Every socket of the run is closed once the game has ended.
  EXPECT_EQ(OpenSockets(), socketsBefore);
}

// A closed connection waits for its peer's end before its OS socket closes, unless game code set lingering
// off for it (network_set_config option 4): then the close does not wait. The peer here never reads nor
// ends (its connection waits in the backlog).
TEST_F(GameNetworkTest, ASocketWithLingeringOffClosesAtOnce) {
  const int socketsBefore = OpenSockets();
  int port = 0;
  int peer = SilentPeer(port);
  std::map<std::string, int> openAfterClose;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    for (bool lingeringOff : {false, true}) {
      const int open = OpenSockets();
      int s = int(calls.Real("network_create_socket", {RValue_Real(0)}));
      calls.Call("network_connect_raw", {RValue_Real(s), calls.Str("127.0.0.1"), RValue_Real(port)});
      if (lingeringOff) calls.Call("network_set_config", {RValue_Real(4), RValue_Real(s)});
      int32_t buffer = Buffer_Create(16, 0, 1);
      calls.Real("network_send_raw", {RValue_Real(s), RValue_Real(buffer), RValue_Real(16)});
      Buffer_Delete(buffer);
      calls.Call("network_destroy", {RValue_Real(s)});
      openAfterClose[lingeringOff ? "lingering off" : "lingering on"] = OpenSockets() - open;
    }
    g_NewRoom = kRoomChangeEndGame;
  };
  ASSERT_EQ(Run({"-testframes", "10"}), 0);
  ::close(peer);
  const std::map<std::string, int> expect = {{"lingering on", 1}, {"lingering off", 0}};
  EXPECT_EQ(openAfterClose, expect);
  EXPECT_EQ(OpenSockets(), socketsBefore);
}

// A reliable datagram waits for its acknowledgement in a buffer of the game's table: after two reliable sends
// the script's next buffer is the third after its own. Each of the two holds its whole datagram until the
// receiver's acknowledgement frees it.
TEST_F(GameNetworkTest, ReliableDatagramsWaitInTableBuffersUntilAcknowledged) {
  int portA = FreePort(), portB = FreePort();
  int own = -1, next = -1, delivered = 0, freedAtFrame = -1;
  std::vector<uint64_t> serials;
  std::vector<std::string> kept;  // the bytes of each waiting buffer right after the sends
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    DataSeen d;
    if (Data(&d)) ++delivered;
    if (e != "BeginStep") return;
    if (g_Frame == 1) {
      int a = int(calls.Real("network_create_socket_ext", {RValue_Real(1), RValue_Real(portA)}));
      int b = int(calls.Real("network_create_socket_ext", {RValue_Real(1), RValue_Real(portB)}));
      calls.Call("network_set_config", {RValue_Real(2), RValue_Real(a)});
      calls.Call("network_set_config", {RValue_Real(2), RValue_Real(b)});
      own = int(calls.Real("buffer_create", {RValue_Real(4), RValue_Real(0), RValue_Real(1)}));
      calls.Call("buffer_write", {RValue_Real(own), RValue_Real(5), RValue_Real(0x64636261)});
      for (int i = 0; i < 2; ++i)
        calls.Call("network_send_udp",
                   {RValue_Real(a), calls.Str("127.0.0.1"), RValue_Real(portB), RValue_Real(own), RValue_Real(4)});
      next = int(calls.Real("buffer_create", {RValue_Real(4), RValue_Real(0), RValue_Real(1)}));
      for (int slot = own + 1; slot <= own + 2; ++slot) {
        serials.push_back(Buffer_Serial(slot));
        uint8_t* data = nullptr;
        size_t size = 0, used = 0;
        if (Buffer_GetBlock(slot, &data, &size, &used)) kept.emplace_back(reinterpret_cast<char*>(data), size);
      }
      return;
    }
    // Freed: the slot no longer holds the buffer it held after the sends (a later buffer may take the slot).
    if (freedAtFrame < 0 && serials.size() == 2 && Buffer_Serial(own + 1) != serials[0] &&
        Buffer_Serial(own + 2) != serials[1])
      freedAtFrame = g_Frame;
    if (freedAtFrame >= 0 || g_Frame > 300) g_NewRoom = kRoomChangeEndGame;
  };
  ASSERT_EQ(Run({"-testframes", "400"}), 0);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(next, 3);
  // Each waiting buffer holds the whole datagram: checksum, kind 1, its id (1, then 2), the payload.
  ASSERT_EQ(kept.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(kept[size_t(i)].size(), 16u);
    EXPECT_EQ(kept[size_t(i)].substr(4, 8), std::string("\x01\0\0\0", 4) + std::string(1, char(i + 1)) + std::string(3, '\0'));
    EXPECT_EQ(kept[size_t(i)].substr(12), "abcd");
  }
  EXPECT_EQ(delivered, 2);  // two datagrams with the same payload: both delivered
  // The receiver acknowledges after a second (30 steps); the acknowledgement frees both buffers.
  EXPECT_GT(freedAtFrame, 30);
  EXPECT_LT(freedAtFrame, 300);
}

}  // namespace
