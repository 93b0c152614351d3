// The client side of the connect handshake against a peer that the test plays on another thread.
#include <thread>

#include "tests/runner/networking/NetFixture.h"

using namespace nettest;

namespace {

// Runs a blocking network_connect against a scripted peer and judges it by the return value and by
// the bytes the peer got back; a second test compares the console dump of one sent packet. The
// peer has a thread of its own because the connect holds the test's thread until the handshake
// ends. The expected bytes come from the same functions and constants the networking code
// provides, so the cases test the order of the exchange and its refusals.
class NetworkHandshake : public NetTest {};

TEST_F(NetworkHandshake, BlockingConnectChecksGreetingAndAcknowledgement) {
  std::vector<uint8_t> ackBytes = Network_Acknowledgement();
  std::string ack(ackBytes.begin(), ackBytes.end());
  // Plays the server: accepts one client, sends the greeting, reads the 16-byte reply, sends the answer.
  auto playServer = [](int listenFd, std::string greeting, std::string answer, std::string* reply) {
    int c = ::accept(listenFd, nullptr, nullptr);
    if (c < 0) return;
    ::send(c, greeting.data(), greeting.size(), MSG_NOSIGNAL);
    *reply = ReadSome(c, 16);
    // After a bad greeting the client may have closed already; MSG_NOSIGNAL turns the write into
    // an error return instead of a SIGPIPE that would end the process.
    if (!answer.empty()) ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    // Holds the connection open for a moment, so the client can read the answer before the close
    // reaches it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(c);
  };
  std::string good(kGreeting, kGreetingSize);
  std::string offByOne = good;
  offByOne[3] = 'E';
  std::string wrongAck = ack;
  // Flipping one bit makes the byte differ whatever its value was.
  wrongAck[0] ^= 0x40;
  struct Case {
    const char* name;
    std::string greeting, answer;
    double result;
    bool replied;  // the client sent its 16-byte reply
  };
  const std::vector<Case> cases = {
      {"both right", good, ack, 0, true},
      {"greeting off by one letter", offByOne, ack, -1, false},
      {"short greeting", good.substr(0, 10), ack, -1, false},
      {"wrong acknowledgement", good, wrongAck, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int port = FreePort();
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(lfd, 1);
    std::string reply;
    // The socket already listens, so the connect below succeeds at the TCP level even if this
    // thread has not reached accept yet.
    std::thread peer(playServer, lfd, c.greeting, c.answer, &reply);
    int sock = int(Real("network_create_socket", {RValue_Real(0)}));
    EXPECT_EQ(Real("network_connect", {RValue_Real(sock), Str("127.0.0.1"), RValue_Real(port)}), c.result);
    // The thread writes reply, so it may be read only after the join.
    peer.join();
    ::close(lfd);
    std::vector<uint8_t> expected = Network_GreetingReply();
    if (c.replied) EXPECT_EQ(reply.substr(0, 12), std::string(expected.begin(), expected.begin() + 12));
    else EXPECT_EQ(reply, "");
    // A failed handshake closes the socket: nothing can be sent on it.
    if (c.result < 0) {
      EXPECT_LT(Real("network_send_raw", {RValue_Real(sock), RValue_Real(Buffer("x")), RValue_Real(1)}), 0);
    }
    Call("network_destroy", {RValue_Real(sock)});
  }
}

TEST_F(NetworkHandshake, NetworkDebugDumpsSentBytes) {
  g_NetworkOptions.debugDump = true;
  int port = FreePort();
  int server = int(Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(1)}));
  int fd = BareClient(port);
  ASSERT_TRUE(PumpUntil([] { return EventCount(1); }));
  ConsoleText().clear();
  Real("network_send_packet", {RValue_Real(Events()[0].socket), RValue_Real(Buffer("ab,")), RValue_Real(3)});
  // The dump shows the three payload bytes without the 12-byte packet header, and the comma (2c)
  // appears as a dot in the text column.
  EXPECT_EQ(ConsoleText(), "WRI : 00000000 ::  61 62 2c\t a b .\n");
  ::close(fd);
  Call("network_destroy", {RValue_Real(server)});
}

}  // namespace
