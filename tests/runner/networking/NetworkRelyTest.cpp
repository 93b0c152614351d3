// Reliable datagrams between two loopback UDP sockets of the built-ins, on the virtual clock.
#include "platform/sys/Clock.h"
#include "runner/core/Support/Checksum.h"
#include "tests/runner/networking/NetFixture.h"

using namespace nettest;

namespace {

// Every datagram that goes out: its length and kind byte; the test may lose the next ones.
struct Sent {
  int size;
  int kind;
};
std::vector<Sent> g_Sent;
int g_Lose = 0;

int RecordingSend(int fd, const void* data, int n, const char* ip, int port) {
  g_Sent.push_back({n, n > 4 ? static_cast<const uint8_t*>(data)[4] : -1});
  if (g_Lose > 0) {
    --g_Lose;
    return n;  // gone on the way
  }
  return zb::net::SendTo(fd, data, n, ip, port);
}

std::string Datagram(uint32_t kind, uint32_t id, const std::string& body, bool withId = true) {
  std::string d(withId ? 12 : 8, '\0');
  auto* p = reinterpret_cast<uint8_t*>(&d[0]);
  Network_WriteWord(p + 4, kind);
  if (withId) Network_WriteWord(p + 8, id);
  d += body;
  p = reinterpret_cast<uint8_t*>(&d[0]);
  Network_WriteWord(p, CRC32_Buffer(p + 4, uint32_t(d.size() - 4)));
  return d;
}

class NetworkRely : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    zb::sys::SetVirtualClock(true, 0);
    g_Sent.clear();
    g_Lose = 0;
    g_NetworkSendTo = RecordingSend;
    portA = FreePort(SOCK_DGRAM);
    portB = FreePort(SOCK_DGRAM);
    a = int(Real("network_create_socket_ext", {RValue_Real(1), RValue_Real(portA)}));
    b = int(Real("network_create_socket_ext", {RValue_Real(1), RValue_Real(portB)}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Call("network_set_config", {RValue_Real(2), RValue_Real(a)});
    Call("network_set_config", {RValue_Real(2), RValue_Real(b)});
  }
  void TearDown() override {
    NetTest::TearDown();
    zb::sys::SetVirtualClock(false);
  }
  double SendAB(const std::string& text) {
    return Real("network_send_udp", {RValue_Real(a), Str("127.0.0.1"), RValue_Real(portB),
                                     RValue_Real(Buffer(text.empty() ? "-" : text)), RValue_Real(double(text.size()))});
  }
  // A datagram sent to the port (B's by default) from one bare socket of the test; that socket's port.
  int SendBare(const std::string& d, int toPort = 0) {
    if (bare < 0) bare = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(toPort ? toPort : portB));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(bare, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sockaddr_in me{};
    socklen_t len = sizeof me;
    ::getsockname(bare, reinterpret_cast<sockaddr*>(&me), &len);
    return ntohs(me.sin_port);
  }
  void Later(double seconds) {
    zb::sys::AdvanceVirtualClock(int64_t(seconds * 1e6));
    Pump(3);
  }
  int CountSent(int kind) const {
    int n = 0;
    for (const Sent& s : g_Sent) n += s.kind == kind;
    return n;
  }
  int portA = 0, portB = 0, a = -1, b = -1;
  int bare = -1;
  ~NetworkRely() override {
    if (bare >= 0) ::close(bare);
  }
};

TEST_F(NetworkRely, SendResultsAndDatagramSizes) {
  EXPECT_EQ(SendAB("0123456789"), 10);
  ASSERT_EQ(g_Sent.size(), 1u);
  EXPECT_EQ(g_Sent[0].size, 22);
  EXPECT_EQ(g_Sent[0].kind, 1);
  EXPECT_EQ(SendAB(""), -4);
  EXPECT_EQ(g_Sent.back().size, 12);
  // Without the switch, the datagram carries the packet header instead.
  Call("network_set_config", {RValue_Real(3), RValue_Real(a)});
  EXPECT_EQ(SendAB("abc"), 15);
  EXPECT_EQ(Real("network_send_udp_raw", {RValue_Real(a), Str("127.0.0.1"), RValue_Real(portB),
                                          RValue_Real(Buffer("abc")), RValue_Real(3)}),
            3);
}

TEST_F(NetworkRely, ReceiverChecksEveryDatagram) {
  struct Case {
    const char* name;
    std::string datagram;
    const char* delivered;  // null: nothing delivered
    const char* console;    // a line the receiver prints, or ""
  };
  std::string damaged = Datagram(1, 77, "payload");
  damaged.back() ^= 0x01;
  const std::vector<Case> cases = {
      {"reliable", Datagram(1, 5, "first"), "first", ""},
      {"the same again", Datagram(1, 5, "first"), nullptr, "Already received packet 5 from 127.0.0.1:"},
      {"damaged", damaged, nullptr, "RELY: crc on incoming packet from 127.0.0.1:"},
      {"plain", Datagram(0, 0, "plain one", false), "plain one", ""},
      {"unknown kind", Datagram(9, 6, "x"), nullptr, "(unknown type).  discarding!"},
      {"shorter than a checksum and kind", std::string("\x01\x02\x03", 3), nullptr, ""},
      {"reliable without room for its id", Datagram(1, 0, "", false).substr(0, 8) + "ab", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events().clear();
    ConsoleText().clear();
    SendBare(c.datagram);
    Pump(5);
    if (c.delivered) {
      ASSERT_EQ(Events().size(), 1u);
      EXPECT_EQ(Events()[0].id, b);
      EXPECT_EQ(Events()[0].payload, c.delivered);
    } else {
      EXPECT_EQ(Events().size(), 0u);
    }
    if (*c.console) { EXPECT_NE(ConsoleText().find(c.console), std::string::npos) << ConsoleText(); }
  }
}

TEST_F(NetworkRely, ADatagramLostOnceArrivesAfterTheResend) {
  g_Lose = 1;
  EXPECT_EQ(SendAB("important"), 9);
  Pump(5);
  EXPECT_EQ(Events().size(), 0u);
  Later(2.0);
  EXPECT_EQ(Events().size(), 0u);  // not yet three seconds
  Later(1.1);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].payload, "important");
  EXPECT_EQ(Events()[0].port, portA);
  EXPECT_EQ(CountSent(1), 2);
  // The receiver acknowledges within a second, and the sender stops resending.
  Later(1.1);
  EXPECT_EQ(CountSent(2), 1);
  Later(3.5);
  Later(3.5);
  EXPECT_EQ(CountSent(1), 2);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(NetworkRely, AnAcknowledgementFromAnotherPeerDoesNotCount) {
  g_Lose = 1;
  SendAB("kept");
  // A forged acknowledgement of A's first id (1), sent to A from a third socket.
  SendBare(Datagram(2, 900, std::string("\x01\0\0\0", 4)), portA);
  Pump(5);
  // A still resends its datagram.
  Later(3.1);
  EXPECT_EQ(CountSent(1), 2);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].payload, "kept");
}

TEST_F(NetworkRely, ManyDatagramsAreAcknowledgedInBatches) {
  for (int i = 0; i < 300; ++i) {
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    SendAB("n" + std::to_string(i));
#pragma GCC diagnostic pop
    if (i % 50 == 49) Pump(3);
  }
  ASSERT_TRUE(PumpUntil([] { return EventCount(300); }));
  std::vector<int> acks;
  for (const Sent& s : g_Sent)
    if (s.kind == 2) acks.push_back((s.size - 12) / 4);
  EXPECT_EQ(acks, std::vector<int>{254});
  Later(1.1);
  acks.clear();
  for (const Sent& s : g_Sent)
    if (s.kind == 2) acks.push_back((s.size - 12) / 4);
  ASSERT_GE(acks.size(), 2u);
  EXPECT_EQ(acks[1], 46);
  EXPECT_EQ(Events()[299].payload, "n299");
}

// A datagram waiting for its acknowledgement lives in a buffer of the table. When the datagram is given
// up, or its buffer was deleted by a script, the record goes and frees only the buffer it made: a buffer
// that a script made later in the same slot stays.
TEST_F(NetworkRely, AWaitingDatagramsBufferGoesWithItsRecordAndNoOtherBuffer) {
  for (bool scriptDeletesIt : {false, true}) {
    SCOPED_TRACE(scriptDeletesIt ? "deleted by a script, the slot reused" : "given up");
    RelyReset();
    g_Sent.clear();
    g_Lose = 1000;
    const int32_t mine = Buffer("x");
    EXPECT_EQ(Real("network_send_udp", {RValue_Real(a), Str("127.0.0.1"), RValue_Real(portB), RValue_Real(mine),
                                        RValue_Real(1)}),
              1);
    // The next slot holds the 13-byte datagram: kind 1, then the payload.
    const int32_t waiting = mine + 1;
    uint8_t* data = nullptr;
    size_t size = 0, used = 0;
    ASSERT_TRUE(Buffer_GetBlock(waiting, &data, &size, &used));
    ASSERT_EQ(size, 13u);
    EXPECT_EQ(data[4], 1);
    EXPECT_EQ(data[12], 'x');
    const uint64_t serial = Buffer_Serial(waiting);
    int32_t later = -1;
    if (scriptDeletesIt) {
      Buffer_Delete(waiting);
      later = Buffer_Create(13, 0, 1);
      ASSERT_EQ(later, waiting);
    }
    for (int i = 0; i < 12; ++i) Later(3.1);
    EXPECT_NE(Buffer_Serial(waiting), serial);
    if (scriptDeletesIt) {
      EXPECT_NE(Buffer_Get(later), nullptr);
      EXPECT_EQ(CountSent(1), 1);  // nothing of the script's buffer went out as a resend
      Buffer_Delete(later);
    } else {
      EXPECT_GT(CountSent(1), 5);
    }
  }
}

}  // namespace
