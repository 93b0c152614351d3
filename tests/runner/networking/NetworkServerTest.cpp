// Servers and clients through the network built-ins on the loopback: events in order, refusals, bad peers.
#include "tests/runner/networking/NetFixture.h"

using namespace nettest;

namespace {

// Runs servers made by the built-ins against the built-ins' own clients and against bare sockets
// that write exact bytes, then checks the logged events, return values, console or error text and
// the bytes on the wire. Events are logged while the network is serviced, so a test acts, pumps
// until the expected count is reached and reads the entries, mostly by position. The socket table
// and the logs are shared by the whole process: the fixture clears them between tests, while a
// loop over cases has to clear the log it reads and destroy its own server.
class NetworkServer : public NetTest {
 protected:
  double Slot(const char* fn, std::vector<RValue> args) { return Real(fn, std::move(args)); }
};

TEST_F(NetworkServer, TwoClientsExchangePacketsWithEventsInOrder) {
  int port = FreePort();
  int server = int(Slot("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(4)}));
  ASSERT_GE(server, 0);
  int a = int(Slot("network_create_socket", {RValue_Real(0)}));
  int b = int(Slot("network_create_socket", {RValue_Real(0)}));
  // A blocking connect services this process's servers while it waits, so the handshake completes here.
  EXPECT_EQ(Real("network_connect", {RValue_Real(a), Str("127.0.0.1"), RValue_Real(port)}), 0);
  EXPECT_EQ(Real("network_connect", {RValue_Real(b), Str("localhost"), RValue_Real(port)}), 0);
  ASSERT_EQ(Events().size(), 2u);
  // The socket field of a connect event is the server's end of the connection, a slot of its own
  // in the same table as the client ends a and b. The server sends through sa and sb, the clients
  // through a and b.
  int sa = Events()[0].socket, sb = Events()[1].socket;
  for (const Seen& e : Events()) {
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.id, server);
    EXPECT_EQ(e.port, port);
    EXPECT_EQ(e.ip, "127.0.0.1");
    EXPECT_GT(e.otherPort, 0);
  }
  EXPECT_NE(sa, sb);

  // The result counts the 12-byte header as well as the payload: 12 + 12 = 24 here, and 12 + 1 =
  // 13 for the next send.
  EXPECT_EQ(Real("network_send_packet", {RValue_Real(a), RValue_Real(Buffer("hello from a")), RValue_Real(12)}), 24);
  EXPECT_EQ(Real("network_send_packet", {RValue_Real(b), RValue_Real(Buffer("b")), RValue_Real(1)}), 13);
  ASSERT_TRUE(PumpUntil([] { return EventCount(4); }));
  EXPECT_EQ(Events()[2].type, 3);
  // In a data event id is the socket that received the bytes, whereas in connect and disconnect
  // events id is the server and socket names the client.
  EXPECT_EQ(Events()[2].id, sa);
  EXPECT_EQ(Events()[2].payload, "hello from a");
  EXPECT_EQ(Events()[3].id, sb);
  EXPECT_EQ(Events()[3].payload, "b");

  // The server answers one client; only that client's socket reports data.
  EXPECT_EQ(Real("network_send_packet", {RValue_Real(sb), RValue_Real(Buffer("reply")), RValue_Real(5)}), 17);
  ASSERT_TRUE(PumpUntil([] { return EventCount(5); }));
  EXPECT_EQ(Events()[4].type, 3);
  EXPECT_EQ(Events()[4].id, b);
  EXPECT_EQ(Events()[4].payload, "reply");

  Call("network_destroy", {RValue_Real(b)});
  ASSERT_TRUE(PumpUntil([] { return EventCount(6); }));
  EXPECT_EQ(Events()[5].type, 2);
  EXPECT_EQ(Events()[5].id, server);
  EXPECT_EQ(Events()[5].socket, sb);
  // Further steps show that the disconnect is reported once and that the other client stays
  // connected.
  Pump(5);
  EXPECT_EQ(Events().size(), 6u);
  // A kept buffer id names nothing after its event.
  EXPECT_EQ(Buffer_Get(Events()[4].bufferId), nullptr);
  // The map id is set only for the length of an event; between events it reads -1.
  EXPECT_EQ(g_AsyncLoadMap, -1);
}

TEST_F(NetworkServer, FramedReaderCutsTheStreamBackIntoPackets) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // each written, then one update
    std::vector<std::string> payloads;
    bool raw = true;              // a raw server, or one whose client has shaken hands
    bool eachStepDelivers = false;  // every write is delivered in its own step
  };
  std::string big(100000, 'x');
  // The letters repeat every 26 bytes, and 40000 is not a multiple of 26 (it leaves 12), so a lost
  // or swapped piece of the big packet would break the pattern and show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  // The frame is 100012 bytes with its header, so the three writes below carry 40000, 40000 and
  // 20012 bytes.
  std::string bigFrame = Frame(big);
  // DE, DE C0 and DE C0 AD are the first one, two and three bytes of a packet header. A raw server
  // has to pass them on as data, since waiting for a fourth byte could hold back a short raw
  // message for good.
  const std::vector<Case> cases = {
      {"two packets together", {Frame("one") + Frame("two")}, {"one", "two"}},
      {"empty payload then more", {Frame("") + Frame("next")}, {"", "next"}},
      {"raw bytes", {"abc"}, {"abc"}},
      // A framed connection keeps a partial header for the rest; a raw server delivers it as it came.
      {"header in two steps, framed", {Frame("split").substr(0, 5), Frame("split").substr(5)}, {"split"}, false},
      {"header in two steps, raw",
       {Frame("split").substr(0, 5), Frame("split").substr(5)},
       {Frame("split").substr(0, 5), Frame("split").substr(5)},
       true,
       true},
      {"a lone DE", {"\xDE"}, {"\xDE"}},
      {"DE C0", {"\xDE\xC0"}, {"\xDE\xC0"}},
      {"DE C0 AD", {"\xDE\xC0\xAD"}, {"\xDE\xC0\xAD"}},
      {"big packet in three steps",
       {bigFrame.substr(0, 40000), bigFrame.substr(40000, 40000), bigFrame.substr(80000)},
       {big}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below index from the start of the log, so each case needs it empty.
    Events().clear();
    int port = FreePort();
    int server = int(Real(c.raw ? "network_create_server_raw" : "network_create_server",
                          {RValue_Real(0), RValue_Real(port), RValue_Real(2)}));
    int fd = BareClient(port);
    ASSERT_GE(fd, 0);
    if (!c.raw) {
      // ReadSome does not run the network update, so the server must have accepted the client and
      // sent its greeting before the read.
      Pump(3);
      ASSERT_EQ(ReadSome(fd, 18), std::string(kGreeting, kGreetingSize));
      std::vector<uint8_t> reply = Network_GreetingReply();
      Write(fd, std::string(reply.begin(), reply.end()));
    }
    ASSERT_TRUE(PumpUntil([] { return EventCount(1); }));  // a raw server reports the client at once
    EXPECT_EQ(Events()[0].type, 1);
    // Once the reply is accepted the server sends its 12-byte acknowledgement; reading it confirms
    // that the handshake is finished before any frame is written.
    if (!c.raw) { ASSERT_EQ(ReadSome(fd, 12).size(), 12u); }
    for (size_t w = 0; w < c.writes.size(); ++w) {
      Write(fd, c.writes[w]);
      // Gives the loopback time to deliver the whole write, so that the single update after it
      // sees all of this part and nothing of the next.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Network_Update();
      // The connect event is entry 0, so after write w there are 1 + (w + 1) events: two after the
      // first write, three after the second.
      if (c.eachStepDelivers) { EXPECT_EQ(Events().size(), 2 + w) << "not delivered in its own step"; }
      else if (w + 1 < c.writes.size()) { EXPECT_EQ(Events().size(), 1u) << "delivered before the last part"; }
    }
    // The result is not needed, because the assertion after it checks the exact count and so
    // catches both too few and too many events.
    PumpUntil([&] { return EventCount(1 + c.payloads.size()); });
    ASSERT_EQ(Events().size(), 1 + c.payloads.size());
    for (size_t i = 0; i < c.payloads.size(); ++i) {
      EXPECT_EQ(Events()[1 + i].type, 3);
      // Comparing inside EXPECT_TRUE prints only the index on a failure; EXPECT_EQ would print
      // both payloads, up to 100000 letters each.
      EXPECT_TRUE(Events()[1 + i].payload == c.payloads[i]) << "payload " << i;
    }
    ::close(fd);
    Call("network_destroy", {RValue_Real(server)});
  }
}

TEST_F(NetworkServer, SendPacketPutsTheHeaderOnTheWire) {
  int port = FreePort();
  int server = int(Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(1)}));
  int fd = BareClient(port);
  ASSERT_TRUE(PumpUntil([] { return EventCount(1); }));
  int client = Events()[0].socket;
  EXPECT_EQ(Real("network_send_packet", {RValue_Real(client), RValue_Real(Buffer("abc")), RValue_Real(3)}), 15);
  // Three little-endian words come before the payload: the magic, the header size 12 (0C) and the
  // payload size 3. The length 15 is passed explicitly because the string would otherwise end at
  // the first zero byte.
  EXPECT_EQ(ReadSome(fd, 15), std::string("\xDE\xC0\xAD\xDE\x0C\0\0\0\x03\0\0\0abc", 15));
  // A size past the buffer's end sends only the buffer.
  EXPECT_EQ(Real("network_send_raw", {RValue_Real(client), RValue_Real(Buffer("xy")), RValue_Real(1000)}), 2);
  EXPECT_EQ(ReadSome(fd, 2), "xy");
  ::close(fd);
  Call("network_destroy", {RValue_Real(server)});
}

TEST_F(NetworkServer, MalformedPeersAreDroppedCleanly) {
  struct Case {
    const char* name;
    bool raw;             // a raw server, or one that expects the handshake
    std::string bytes;    // what the peer sends
    bool closeAfter;      // the peer closes after sending
    int connectEvents;    // type 1 events expected
    int disconnectEvents; // type 2 events expected
  };
  std::string noise;
  // A fixed sequence (11, 84, 157, ...) gives the same noise on every run, and 64 bytes are more
  // than the 16 of a real greeting reply, so the server has enough to judge.
  for (int i = 0; i < 64; ++i) noise += char((i * 73 + 11) & 0xFF);
  // A claim of exactly kNetworkMaxPacket already counts as too large. The last case sends 5 of 100
  // claimed bytes, so its frame can never be completed. The peer that fails the handshake causes
  // no events at all, because it was never reported as connected.
  const std::vector<Case> cases = {
      {"random bytes instead of the greeting reply", false, noise, false, 0, 0},
      {"a header claiming 2 GB", true, Frame("", 0x80000000u), false, 1, 1},
      {"a header just past the cap", true, Frame("", uint32_t(kNetworkMaxPacket)), false, 1, 1},
      {"a truncated frame", true, Frame("short", 100), true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events().clear();
    int port = FreePort();
    int server = int(Real(c.raw ? "network_create_server_raw" : "network_create_server",
                          {RValue_Real(0), RValue_Real(port), RValue_Real(4)}));
    int fd = BareClient(port);
    ASSERT_GE(fd, 0);
    Pump(3);
    if (!c.raw) { EXPECT_EQ(ReadSome(fd, 18), std::string(kGreeting, kGreetingSize)); }
    Write(fd, c.bytes);
    // Closes only the sending half: the server sees the end of the stream, while this side can
    // still receive and so notice the server's own close.
    if (c.closeAfter) ::shutdown(fd, SHUT_WR);
    // PeerClosed runs the network update itself, which is what lets the server read the bytes and
    // drop the peer.
    EXPECT_TRUE(PeerClosed(fd));
    Pump(3);
    int connects = 0, disconnects = 0, data = 0;
    for (const Seen& e : Events()) {
      connects += e.type == 1;
      disconnects += e.type == 2;
      data += e.type == 3;
    }
    EXPECT_EQ(connects, c.connectEvents);
    EXPECT_EQ(disconnects, c.disconnectEvents);
    EXPECT_EQ(data, 0);
    ::close(fd);
    // The server goes on taking good clients.
    int good = BareClient(port);
    // A successful connect shows that dropping the bad peer left the listening socket open.
    EXPECT_GE(good, 0);
    Pump(3);
    ::close(good);
    Call("network_destroy", {RValue_Real(server)});
  }
}

TEST_F(NetworkServer, AFullServerRefusesWithBye) {
  int port = FreePort();
  int server = int(Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(2)}));
  int one = BareClient(port), two = BareClient(port);
  ASSERT_TRUE(PumpUntil([] { return EventCount(2); }));
  // The system completes this connection by itself, so the connect succeeds even though the server
  // is full; the refusal comes from the server during the updates that follow.
  int three = BareClient(port);
  Pump(5);
  EXPECT_EQ(ReadSome(three, 6), "ZB:BYE");
  EXPECT_NE(ConsoleText().find("Client Refused: 127.0.0.1"), std::string::npos);
  // A refused client causes neither a connect nor a disconnect event.
  EXPECT_EQ(Events().size(), 2u);
  // The held clients are not disturbed.
  Write(one, Frame("still here"));
  ASSERT_TRUE(PumpUntil([] { return EventCount(3); }));
  EXPECT_EQ(Events()[2].payload, "still here");
  for (int fd : {one, two, three}) ::close(fd);
  Call("network_destroy", {RValue_Real(server)});
}

// A port another socket listens on: the bind fails, is tried again with address reuse, fails again, and the
// server is not made; each attempt writes its line, exactly.
TEST_F(NetworkServer, AServerOnATakenPortWritesEachBindAttempt) {
  // The holder stays open through the attempt, unlike the socket inside FreePort, and the system
  // picks its port because sin_port is left at 0.
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The holder has to listen: on Linux a port with a listening socket stays taken even for a bind
  // that uses SO_REUSEADDR.
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  EXPECT_LT(Real("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(2)}), 0);
  ::close(holder);
  char expect[512];
  // The width in %8x pads with blanks, not zeros, so on Linux, where EADDRINUSE is 98, the code
  // reads 0x followed by six blanks and 62.
  std::snprintf(expect, sizeof expect,
                "Error (0x%8x): Can't bind port\nSetting SO_REUSEADDR and retrying..."
                "Error (0x%8x): Can't bind port even with SO_REUSEADDR\ncannot bind port -1",
                EADDRINUSE, EADDRINUSE);
  EXPECT_EQ(ConsoleText(), expect);
}

TEST_F(NetworkServer, NonBlockingConnectsReportTheirOutcome) {
  int port = FreePort();
  int server = int(Real("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(2)}));
  // Must come before the connects: with option 1 set to 1 they return at once, and their outcome
  // arrives later as an event of type 4.
  EXPECT_EQ(Real("network_set_config", {RValue_Real(1), RValue_Real(1)}), 0);
  int good = int(Real("network_create_socket", {RValue_Real(0)}));
  int bad = int(Real("network_create_socket", {RValue_Real(0)}));
  EXPECT_EQ(Real("network_connect", {RValue_Real(good), Str("127.0.0.1"), RValue_Real(port)}), 0);
  EXPECT_EQ(Events().size(), 0u);  // nothing happens inside the call
  // The 0 means only that the attempt has started. Nothing listens on this port, so the failure
  // shows up as succeeded 0 in the event.
  EXPECT_EQ(Real("network_connect_raw", {RValue_Real(bad), Str("127.0.0.1"), RValue_Real(FreePort())}), 0);
  // The two outcomes may arrive in either order, so events are looked up by type and id. If none
  // matches, the default Seen has type -1, which no caller takes for a match.
  auto find = [](int type, int id) {
    for (const Seen& e : Events())
      if (e.type == type && e.id == id) return e;
    return Seen{};
  };
  ASSERT_TRUE(PumpUntil([&] { return find(4, good).type == 4 && find(4, bad).type == 4; }));
  EXPECT_EQ(find(4, good).succeeded, 1);
  EXPECT_EQ(find(4, good).port, port);
  EXPECT_EQ(find(4, bad).succeeded, 0);
  EXPECT_EQ(find(1, server).type, 1);  // the server took the client after its handshake
  Call("network_destroy", {RValue_Real(server)});
}

TEST_F(NetworkServer, BuiltinsReportBadArguments) {
  struct Case {
    const char* name;
    std::function<RValue()> call;
    double result;
    const char* error;  // "" for none
  };
  int port = FreePort();
  // The return value and the error text are separate results: a connect with bad arguments raises
  // an error yet returns 0, while the send on slot 1024 returns -1 and raises nothing. The
  // fixture's error hook only collects the text, so the call still returns and both can be
  // checked.
  const std::vector<Case> cases = {
      {"unknown option", [&] { return Call("network_set_config", {RValue_Real(7), RValue_Real(0)}); }, -1,
       "network_set_config : unknown parameter"},
      {"connect with two arguments", [&] { return Call("network_connect", {RValue_Real(0), Str("x")}); }, 0,
       "Illegal argument count"},
      {"connect on a free slot", [&] { return Call("network_connect", {RValue_Real(900), Str("x"), RValue_Real(1)}); },
       0, "Illegal socket index"},
      {"send on slot 1024", [&] { return Call("network_send_raw", {RValue_Real(1024), RValue_Real(0), RValue_Real(1)}); },
       -1, ""},
      {"too many clients",
       [&] { return Call("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(1015)}); }, -1,
       "must be less than 1014 on this platform"},
      {"no clients", [&] { return Call("network_create_server", {RValue_Real(0), RValue_Real(port), RValue_Real(0)}); },
       -1, "cannot be less than 1"},
      {"a server of type 3 cannot be made",
       [&] { return Call("network_create_server", {RValue_Real(3), RValue_Real(port), RValue_Real(2)}); }, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Errors().clear();
    RValue r = c.call();
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, c.result);
    if (*c.error) EXPECT_NE(Errors().find(c.error), std::string::npos) << Errors();
    else EXPECT_EQ(Errors(), "");
  }
  EXPECT_EQ(Text(Call("network_resolve", {Str("localhost")})), "127.0.0.1");
  EXPECT_EQ(Text(Call("network_resolve", {Str("10.1.2.3")})), "10.1.2.3");
  // The top-level name invalid is reserved and never resolves; the failure gives an empty string
  // and not an error value.
  EXPECT_EQ(Text(Call("network_resolve", {Str("no.such.host.invalid")})), "");
}

TEST_F(NetworkServer, TheTableHolds1024Sockets) {
  // Each new socket takes the lowest free slot, so the ids count up from 0. This relies on the
  // table being empty at the start, which the fixture's teardown ensures.
  for (int i = 0; i < kSocketSlots; ++i) ASSERT_EQ(Real("network_create_socket", {RValue_Real(0)}), i);
  EXPECT_EQ(Real("network_create_socket", {RValue_Real(0)}), -1);
  EXPECT_NE(Errors().find("Cannot allocate any more sockets"), std::string::npos);
  Call("network_destroy", {RValue_Real(5)});
  // A freed slot is handed out again, so an id kept after network_destroy can later name a
  // different socket.
  EXPECT_EQ(Real("network_create_socket", {RValue_Real(0)}), 5);
}

TEST_F(NetworkServer, DestroyingAServerLeavesItsClientsAsPlainSockets) {
  int port = FreePort();
  int server = int(Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(2)}));
  int fd = BareClient(port);
  ASSERT_TRUE(PumpUntil([] { return EventCount(1); }));
  int client = Events()[0].socket;
  Call("network_destroy", {RValue_Real(server)});
  // Only the server's own slot is released. The client's slot stays in use, and its stream is
  // still cut into packets, as the payload without a header shows below.
  EXPECT_TRUE(g_SocketSlots[client].inUse);
  Write(fd, Frame("after"));
  ASSERT_TRUE(PumpUntil([] { return EventCount(2); }));
  EXPECT_EQ(Events()[1].type, 3);
  EXPECT_EQ(Events()[1].id, client);
  EXPECT_EQ(Events()[1].payload, "after");
  ::close(fd);
  Pump(3);
  EXPECT_EQ(Events().size(), 2u);  // a plain socket never reports its peer going
}

TEST_F(NetworkServer, AnEventMayDestroyTheSocketThatIsBeingRead) {
  int port = FreePort();
  int server = int(Real("network_create_server_raw", {RValue_Real(0), RValue_Real(port), RValue_Real(2)}));
  int fd = BareClient(port);
  ASSERT_TRUE(PumpUntil([] { return EventCount(1); }));
  // The handler runs inside Network_Update, in the middle of reading one of the server's clients,
  // so the update must cope with the server's slot being freed under it. TearDown clears the
  // handler before the fixture it captures goes away.
  OnEvent() = [this, server](const Seen& e) {
    if (e.type == 3) Call("network_destroy", {RValue_Real(server)});
  };
  // Both frames go out in one write, so the second can already be waiting when the event for the
  // first destroys the server.
  Write(fd, Frame("one") + Frame("two"));
  PumpUntil([] { return EventCount(2); });
  Pump(3);
  // Whether "two" is still delivered is left open; the test requires only that "one" arrives and
  // that the updates carry on.
  ASSERT_GE(Events().size(), 2u);
  EXPECT_EQ(Events()[1].payload, "one");
  ::close(fd);
}

}  // namespace
