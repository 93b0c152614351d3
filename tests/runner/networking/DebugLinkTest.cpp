// The debugger link end to end over a loopback socket: handshake, replies, batches, breakpoints checked
// against the code, pause and frame data, watch code, and the state the link keeps.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/networking/Debug_Data.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "tests/runner/core/VM/VMFixture.h"

namespace {

// Shared by the console object and the tests; SetUp empties it so that a search cannot match text
// from an earlier test. Tests look for a fragment, since other lines may be logged around it.
std::string& ConsoleText() {
  static std::string t;
  return t;
}
struct CollectConsole : tagIConsole {
  void Output(const char* format, ...) override {
    char text[4096];
    va_list a;
    va_start(a, format);
    // Output longer than the array is cut at 4095 characters instead of running past its end.
    std::vsnprintf(text, sizeof text, format, a);
    va_end(a);
    ConsoleText() += text;
  }
};

// Called by the "failing" script, so that watch code can hit a runtime error while the link
// evaluates it.
void F_Fail(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  ShowRuntimeError("watch failed");
  r = RValue_Real(0);
}

// A request: the 16 header bytes, the parameters, padded to the 44 bytes a request has at least.
class Request {
 public:
  // The third word stays 0 here because the size is not known until all the parameters are in;
  // Finish fills it in.
  explicit Request(uint32_t command) { Words({kDebugPacketMagic, 44, 0, command}); }
  Request& Words(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) Put(&w, 4);
    return *this;
  }
  // The length word counts just the bytes and no padding follows, so words added later may start
  // at an unaligned offset.
  Request& Bytes(const std::vector<uint8_t>& b) {
    Words({uint32_t(b.size())});
    Put(b.data(), b.size());
    return *this;
  }
  // The ending zero is sent and counted: "w" goes out as length 2, then the letter and the zero.
  Request& Text(const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return Bytes(b);
  }
  std::string Finish() const {
    // Works on a copy, so the request itself is neither padded nor changed. A short request grows
    // to 44 bytes, a longer one keeps its size, and the final size is written at byte 8.
    std::string out = bytes;
    if (out.size() < 44) out.resize(44, '\0');
    uint32_t n = uint32_t(out.size());
    std::memcpy(&out[8], &n, 4);
    return out;
  }

 private:
  void Put(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
  std::string bytes;
};

// Reads little-endian fields of a reply.
struct Reply {
  std::string bytes;
  size_t at = 0;
  // Past the end this gives 0 but still moves the position, so a reply that is too short shows up
  // when a test compares the position with the size.
  uint32_t U32() {
    uint32_t w = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&w, &bytes[at], 4);
    at += 4;
    return w;
  }
  uint64_t U64() {
    // The low word is read in a statement of its own, because two reads within one expression
    // could happen in either order.
    uint64_t low = U32();
    return low | (uint64_t(U32()) << 32);
  }
  double F64() {
    double d = 0;
    if (at + 8 <= bytes.size()) std::memcpy(&d, &bytes[at], 8);
    at += 8;
    return d;
  }
  std::string Text() {
    uint32_t n = U32();
    // The length includes the ending zero, which is dropped here; a length of 0 or 1 gives an
    // empty string.
    std::string s = at + n <= bytes.size() ? bytes.substr(at, n ? n - 1 : 0) : "";
    at += n;
    return s;
  }
};

// Runs the link and a client socket on one thread, with real scripts loaded for breakpoints and
// watches. A test connects, then uses Ask for requests that are answered and Tell for those that
// are not. The link moves only when Debug_Update is called, so all waiting goes through PumpUntil.
class DebugLink : public vm_test::Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    int32_t index = -1;
    // Registered before the script that calls it is added, and only if an earlier test has not
    // done so.
    if (!Function_Find("dbg_fail", &index)) Function_Add("dbg_fail", F_Fail, 0, 0);
    // The instructions start at offsets 0, 8, 12 and 20: a push with its operand takes 8 bytes, a
    // popz 4. The breakpoint tests count on these offsets.
    Script("target", "push.i 5\npopz.i\npush.i 6\npopz.i\n");
    Script("answer", "push.i 40\npush.i 2\nadd.i.i\nret.i\n");
    Script("failing", "call.i dbg_fail 0\nret.v\n");
    ASSERT_TRUE(Load());
    ConsoleText().clear();
    savedDebug = g_DebugConsole;
    savedRelease = g_ReleaseConsole;
    // Both globals point into this fixture, so TearDown has to put the old consoles back before
    // the object goes away.
    g_DebugConsole = &console;
    g_ReleaseConsole = &console;
    // Port 0 lets the system choose a free port, so runs side by side do not collide; the clients
    // connect to the port returned.
    port = Debug_Open(0);
    ASSERT_GT(port, 0);
  }

  void TearDown() override {
    if (client >= 0) ::close(client);
    // The link is closed while the collecting console is still installed, so anything it prints on
    // the way out has a live object to go to.
    Debug_Close();
    Network_DestroyAll();
    g_DebugConsole = savedDebug;
    g_ReleaseConsole = savedRelease;
    Program::TearDown();
  }

  // Services the link until the predicate holds (true) or two seconds pass.
  static bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      // The link is serviced before the condition is tested, so a condition that one pass brings
      // about is seen without a sleep.
      Debug_Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Bytes the link sent, servicing it meanwhile, until `want` arrived or a second passed.
  std::string Receive(size_t want) {
    std::string out;
    char chunk[4096];
    PumpUntil([&] {
      // A blocking read would hang here, since the link that has to send the bytes runs on this
      // same thread.
      ssize_t n = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) out.append(chunk, size_t(n));
      // All that arrived is kept, so the result can be longer than asked for, and after a timeout
      // it can be shorter.
      return out.size() >= want;
    });
    return out;
  }

  // Connects to the link and reads its greeting.
  void Greeted() {
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connection from the listen queue, so this returns before the link
    // has accepted; that happens while Receive services it.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(Receive(kGreetingSize).size(), size_t(kGreetingSize));
  }

  void Connect() {
    // A failed ASSERT leaves just the function it is in, so this check is what stops Connect when
    // the greeting went wrong.
    ASSERT_NO_FATAL_FAILURE(Greeted());
    std::vector<uint8_t> reply = Network_GreetingReply();
    Send(std::string(reply.begin(), reply.end()));
    // These 12 bytes have to be taken off the socket, or the first Ask would read them as the
    // start of its reply.
    ASSERT_EQ(Receive(12).size(), 12u);
    ASSERT_TRUE(Debug_IsConnected());
  }

  void Send(const std::string& bytes) {
    // Without MSG_NOSIGNAL, a connection closed by the link would end the whole test program with
    // a signal instead of failing this check.
    ASSERT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }

  // Sends a request and reads its whole reply (its length word says how long it is).
  Reply Ask(const Request& r) {
    Send(r.Finish());
    std::string head = Receive(8);
    Reply reply{head};
    if (head.size() < 8) return reply;
    uint32_t length = 0;
    std::memcpy(&length, &head[4], 4);
    // The first Receive may already hold the whole reply, so only the rest is asked for. The
    // comparison also keeps the unsigned subtraction from wrapping round to a huge size.
    if (length > head.size()) reply.bytes += Receive(length - head.size());
    EXPECT_EQ(reply.U32(), kDebugPacketMagic);
    // Catches stray bytes after the reply as well as missing ones. Both header words are now
    // consumed, so a test begins reading at the command number.
    EXPECT_EQ(reply.U32(), uint32_t(reply.bytes.size()));
    return reply;
  }

  // A request handled without a reply: sent, then the link serviced a few times.
  void Tell(const Request& r) {
    Send(r.Finish());
    // There is no reply to wait for, so the link gets 20 passes over at least 40 milliseconds
    // before the test looks at its state.
    for (int i = 0; i < 20; ++i) {
      Debug_Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  static CCode* Entry(const char* name) { return Script_Data(Script_Find(name))->code; }

  // A watch package running the code of a script of the game.
  static Request& Watch(Request& r, uint32_t id, const char* script) {
    // The bytes are copied from the loaded script, so the watch runs code that the game's own
    // loader has accepted.
    const VMBuffer* b = Entry(script)->bytecode;
    r.Words({id}).Text("w").Bytes(std::vector<uint8_t>(b->code, b->code + b->size));
    return r.Words({0, 0, 0, 0});  // no variables, functions, strings or fix-ups
  }

  int32_t port = -1;
  int client = -1;
  CollectConsole console;
  tagIConsole* savedDebug = nullptr;
  tagIConsole* savedRelease = nullptr;
};

TEST_F(DebugLink, ListensOnlyOnTheLoopback) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Asks the socket itself which address it is bound to, which shows what the system will accept
  // connections on.
  ASSERT_EQ(::getsockname(g_DebugLink.server->main->fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  EXPECT_EQ(ntohl(a.sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));
}

TEST_F(DebugLink, AnswersAHandshakeAndThePickedInstance) {
  Connect();
  EXPECT_NE(ConsoleText().find("Debugger connected"), std::string::npos);
  EXPECT_TRUE(g_DebuggerConnected);
  Reply r = Ask(Request(15));
  EXPECT_EQ(r.bytes.size(), 16u);
  EXPECT_EQ(r.U32(), 15u);
  EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // nothing picked yet
}

// Debugger clients belong to the link alone: game code can neither see nor destroy them.
TEST_F(DebugLink, ADebuggerClientHoldsNoSocketTableSlot) {
  Connect();
  EXPECT_NE(ConsoleText().find("Client(-1) Connected"), std::string::npos) << ConsoleText();
  for (const SocketSlot& slot : g_SocketSlots) EXPECT_FALSE(slot.inUse);
  // Destroys the game's sockets with the debugger connected; the request that follows shows that
  // its connection survives.
  Network_DestroyAll();
  Reply r = Ask(Request(15));
  EXPECT_EQ(r.bytes.size(), 16u);
  EXPECT_TRUE(Debug_IsConnected());
}

// A framed packet in answer to the greeting fails the login; the client is destroyed after the pass
// that read it, not while it is still being read.
TEST_F(DebugLink, AFramedAnswerToTheGreetingFailsTheLoginSafely) {
  ASSERT_NO_FATAL_FAILURE(Greeted());
  std::string framed(12, '\0');
  // Three header words, the last being the length of the four payload bytes sent with it. It is a
  // well-formed packet, but not the reply a greeting calls for.
  const uint32_t header[3] = {kPacketMagic, kPacketHeaderSize, 4};
  std::memcpy(&framed[0], header, sizeof header);
  Send(framed + "abcd");
  EXPECT_TRUE(PumpUntil([] { return ConsoleText().find("ERROR: login failed") != std::string::npos; }));
  EXPECT_FALSE(Debug_IsConnected());
  // Checked after the log line appeared, when the failed client must be gone from the server's
  // count too.
  EXPECT_EQ(g_DebugLink.server->clientCount, 0);
}

TEST_F(DebugLink, ABatchAnswersEachItemInOrder) {
  Connect();
  Debug_AddTag(1, "Show modal dialog");
  // Three items: command 1 with the parameters 7 and 0, then 15 and 4 without any. Parameters
  // differ in number from command to command, so reading too few or too many would break the items
  // behind them.
  Reply r = Ask(Request(19).Words({3, 1, 7, 0, 15, 4}));
  EXPECT_EQ(r.U32(), 19u);
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.U32(), 1u);  // the status item
  EXPECT_EQ(r.U32(), 0u);  // not paused
  EXPECT_EQ(r.U32(), 7u);  // p as sent
  // This word and the next vary from run to run, so they are read just to keep the position right.
  r.U32();                 // average frame time
  r.U32();                 // memory in use
  EXPECT_EQ(r.U64(), 0u);
  EXPECT_EQ(r.Text(), "");  // console text
  EXPECT_EQ(r.U32(), 0u);   // no profile collected
  EXPECT_EQ(r.U32(), 15u);
  EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
  EXPECT_EQ(r.U32(), 4u);  // a control command leaves only its number
  // Ending exactly at the last byte shows that no item wrote more than the words read above.
  EXPECT_EQ(r.at, r.bytes.size());
}

TEST_F(DebugLink, BreakpointsOutsideAnyInstructionAreRefused) {
  Connect();
  // The handle of offset 0; adding a byte offset to it gives the address of a place inside the
  // same code.
  uint32_t start = VMDebug_CodeHandle(Entry("target"), 0);
  ASSERT_NE(start, 0u);
  // "push.i 5" is a word and a 4-byte operand: offset 4 is inside it, 8 starts the next instruction.
  Tell(Request(9).Words({5, start + 4, 0, 1, start + 2, 0, 1, 0x12345678u, 0, 1, start + 8, 0, 1, start + 12, 0, 1}));
  // Of the five requested, only offsets 8 and 12 start an instruction. Offsets 4 and 2 lie inside
  // the first push, and 0x12345678 belongs to no code.
  EXPECT_EQ(Breakpoints_Count(), 2);
  EXPECT_NE(ConsoleText().find("0x12345678 is no instruction"), std::string::npos);
  // A breakpoint is removed by the same address.
  Tell(Request(9).Words({1, start + 12, 0, 0}));
  EXPECT_EQ(Breakpoints_Count(), 1);
}

TEST_F(DebugLink, PausedFrameDataWithoutCodeStartsWithTheAllOnesMarker) {
  Connect();
  // Command 3 pauses and command 4 resumes. Neither is answered, so the flag is checked directly.
  Tell(Request(3));
  EXPECT_TRUE(Debug_IsPaused());
  Reply r = Ask(Request(11).Words({0}));
  EXPECT_EQ(r.U32(), 11u);
  EXPECT_EQ(r.U32(), 1u);  // paused
  r.U32();                 // memory in use
  EXPECT_EQ(r.U64(), 0u);
  EXPECT_EQ(r.U64(), ~uint64_t(0));
  Tell(Request(4));
  EXPECT_FALSE(Debug_IsPaused());
  // Running frame data: globals, the six structure counts and the instance list.
  Reply running = Ask(Request(11).Words({0}));
  EXPECT_EQ(running.U32(), 11u);
  EXPECT_EQ(running.U32(), 0u);
  EXPECT_EQ(running.U32(), 0u);  // no globals sent
  for (int i = 0; i < 6; ++i) running.U32();
  EXPECT_EQ(running.U32(), 0u);  // no instances sent
  EXPECT_EQ(running.at, running.bytes.size());
}

TEST_F(DebugLink, WatchCodeIsEvaluatedOrReportedAsUnableToEvaluate) {
  Connect();
  Request request(10);
  request.Words({3});
  Watch(request, 7, "answer");
  Watch(request, 8, "failing");
  // Laid out as Watch does it, but with four bytes that are no valid code. It comes last, after a
  // watch that fails while running, so both ways to fail are met in one request.
  request.Words({9}).Text("bad").Bytes({0xFF, 0xFF, 0xFF, 0x01}).Words({0, 0, 0, 0});
  Reply r = Ask(request);
  EXPECT_EQ(r.U32(), 10u);
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.U32(), 7u);
  uint32_t kind = r.U32();
  EXPECT_TRUE(kind == VALUE_REAL || kind == VALUE_INT32) << kind;
  // The kind decides the width, 8 bytes for a real and 4 for an int32. Reading the wrong one would
  // shift everything after it.
  EXPECT_EQ(kind == VALUE_REAL ? r.F64() : double(int32_t(r.U32())), 42);
  EXPECT_EQ(r.U32(), 8u);
  EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(r.Text(), "Unable to evaluate");
  EXPECT_EQ(r.U32(), 9u);  // code that fails the load check never runs
  EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(r.Text(), "Unable to evaluate");
  // Failed evaluations must leave this flag cleared, so that later errors in the game are not
  // ignored too.
  EXPECT_FALSE(g_ErrorsIgnored);
}

TEST_F(DebugLink, ADisconnectClearsBreakpointsAndResumes) {
  Connect();
  uint32_t start = VMDebug_CodeHandle(Entry("target"), 0);
  // Leaves both a breakpoint and a pause in place, so the disconnect has something to undo; a game
  // left paused would have no debugger to resume it.
  Tell(Request(9).Words({1, start, 0, 1}));
  Tell(Request(3));
  ASSERT_EQ(Breakpoints_Count(), 1);
  ASSERT_TRUE(Debug_IsPaused());
  ::close(client);
  // Keeps TearDown from closing the same number again, which by then could belong to another open
  // descriptor.
  client = -1;
  // The link notices the closed connection only while it is being serviced.
  EXPECT_TRUE(PumpUntil([] { return !Debug_IsConnected(); }));
  EXPECT_EQ(Breakpoints_Count(), 0);
  EXPECT_FALSE(Debug_IsPaused());
  EXPECT_FALSE(g_DebuggerConnected);
}

TEST_F(DebugLink, UnknownCommandsAndMalformedRequestsOnlyLog) {
  Connect();
  Tell(Request(5));
  Tell(Request(22));
  EXPECT_NE(ConsoleText().find("ProcessDebugPacket called with unknown command 5"), std::string::npos);
  EXPECT_NE(ConsoleText().find("ProcessDebugPacket called with unknown command 22"), std::string::npos);
  // Counts far beyond the request's bytes read only what is there.
  Reply r = Ask(Request(13).Words({0x7FFFFFFF, 0, 0, 0}));
  EXPECT_EQ(r.U32(), 13u);
  EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebugLink, TheGameStructureListsTheCodeAsItIsWithoutBreakpoints) {
  Connect();
  CCode* target = Entry("target");
  // Taken before the breakpoint is set, because setting one puts a break word into the loaded
  // code.
  std::string original(reinterpret_cast<const char*>(target->bytecode->code), size_t(target->bytecode->size));
  Tell(Request(9).Words({1, VMDebug_CodeHandle(target, 8), 0, 1}));
  ASSERT_EQ(Breakpoints_Count(), 1);
  Reply r = Ask(Request(2));
  EXPECT_EQ(r.U32(), 2u);
  // Byte 12 follows the magic, the length and the command. The tag is a little-endian word, so its
  // letters appear in reverse order in the bytes.
  EXPECT_EQ(r.bytes.substr(12, 4), std::string("\x5F\x52\x45\x56"));  // VER_
  r.U32();
  EXPECT_EQ(r.U32(), 9u);
  r.U32();
  EXPECT_EQ(r.U32(), 0x434F4445u);  // CODE
  uint32_t entries = r.U32();
  EXPECT_EQ(entries, uint32_t(Code_ListCount()));
  bool seen = false;
  for (uint32_t i = 0; i < entries; ++i) {
    r.U32();
    std::string name = r.Text();
    uint32_t n = r.U32();
    std::string blob = r.bytes.substr(r.at, n);
    // The length word gives the true size, while the blob is padded to whole words: 10 bytes of
    // code move the position by 12.
    r.at += (n + 3) / 4 * 4;
    if (name == target->name) {
      seen = true;
      // A debugger that got the patched bytes would show a break where the script has its own
      // instruction.
      EXPECT_EQ(blob, original);  // the break word is not sent
    }
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(r.U32(), 0x4F424A5Fu);  // OBJ_ follows the padded blobs
}

TEST_F(DebugLink, WithoutADebugInfoFileTheDebugInfoPacketIsEmpty) {
  Connect();
  // Sent without Ask, so that the bare header can be checked word by word; its third word is 0,
  // not the command number.
  Send(Request(21).Finish());
  std::string reply = Receive(12);
  ASSERT_EQ(reply.size(), 12u);
  uint32_t words[3];
  std::memcpy(words, reply.data(), 12);
  EXPECT_EQ(words[0], kDebugPacketMagic);
  EXPECT_EQ(words[1], 12u);
  EXPECT_EQ(words[2], 0u);
}

TEST_F(DebugLink, BuffersAreReadAPageAtATime) {
  Connect();
  int32_t big = Buffer_Create(3000, 0, 1);
  int32_t empty = Buffer_Create(0, 0, 1);
  struct Case {
    int32_t buffer;
    uint32_t page;
    uint32_t size, offset, count;
  };
  // Pages are 1024 bytes, so 3000 bytes fill pages 0 to 2. Page 5 is past the end and gives the
  // last one: offset 2048 with the remaining 952 bytes. An empty buffer answers with offset and
  // count 0.
  const Case cases[] = {{big, 5, 3000, 2048, 952}, {big, 1, 3000, 1024, 1024}, {empty, 0, 0, 0, 0}};
  Request request(16);
  request.Words({4});
  for (const Case& c : cases) request.Words({uint32_t(c.buffer), c.page});
  request.Words({999, 0});  // no such buffer
  Reply r = Ask(request);
  EXPECT_EQ(r.U32(), 16u);
  for (const Case& c : cases) {
    EXPECT_EQ(r.U32(), uint32_t(c.buffer));
    EXPECT_EQ(r.U32(), c.size);
    r.U32();  // type
    r.U32();  // alignment
    r.U32();  // position
    EXPECT_EQ(r.U32(), c.offset) << "page " << c.page;
    EXPECT_EQ(r.U32(), c.count) << "page " << c.page;
    // Skips the page's contents, which follow their count directly.
    r.at += c.count;
  }
  EXPECT_EQ(r.U32(), 999u);
  // For an unknown buffer the all-ones word stands in place of the size and nothing follows it.
  EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
  EXPECT_EQ(r.at, r.bytes.size());
  Buffer_Delete(big);
  Buffer_Delete(empty);
}

TEST_F(DebugLink, ArraysAreReadTenRowsAtATimeByTheirHandles) {
  Connect();
  auto rows = [](int32_t n) {
    RValue a = RValue_Undefined();
    RValue one = RValue_Real(1);
    // Stepping by the stride puts each value in column 0 of a new row, so every row holds exactly
    // one value.
    for (int32_t row = 0; row < n; ++row) RValue_ArraySet(&a, &one, row * ARRAY_INDEX_STRIDE);
    return a;
  };
  RValue many = rows(25), few = rows(8);
  // The handles refer to the arrays themselves, so both values must stay alive until the reply has
  // been read.
  uint64_t manyHandle = DebugHandle_ForArray(many.arr), fewHandle = DebugHandle_ForArray(few.arr);
  struct Case {
    uint64_t handle;
    int32_t first;
    uint32_t rows, firstUsed, sent;
  };
  // At most ten rows are sent: 25 rows from 20 leave 5, and from 10 give a full 10. A start of -1
  // sends the 8-row array whole but no rows of the 25-row one. An unknown handle gets zeros.
  const Case cases[] = {{manyHandle, 20, 25, 20, 5}, {manyHandle, 10, 25, 10, 10}, {manyHandle, -1, 25, 0, 0},
                        {fewHandle, -1, 8, 0, 8},     {fewHandle + 100, 0, 0, 0, 0}};
  Request request(12);
  request.Words({uint32_t(std::size(cases))});
  // The low half of the handle goes first, the order in which Reply::U64 puts it together.
  for (const Case& c : cases) request.Words({uint32_t(c.handle), uint32_t(c.handle >> 32), uint32_t(c.first)});
  Reply r = Ask(request);
  EXPECT_EQ(r.U32(), 12u);
  for (const Case& c : cases) {
    EXPECT_EQ(r.U64(), c.handle);
    EXPECT_EQ(r.U32(), c.rows);
    EXPECT_EQ(r.U32(), c.firstUsed);
    ASSERT_EQ(r.U32(), c.sent) << "from " << c.first;
    for (uint32_t i = 0; i < c.sent; ++i) {
      // Fatal on purpose: with another number of values in the row, every later read would be out
      // of step.
      ASSERT_EQ(r.U32(), 1u);  // one value in the row
      EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
      EXPECT_EQ(r.F64(), 1);
    }
  }
  EXPECT_EQ(r.at, r.bytes.size());
  RValue_Clear(&many);
  RValue_Clear(&few);
}

TEST_F(DebugLink, InstancesAreReadByIdAndStructuresEditedThroughTheLink) {
  Connect();
  CInstance* inst = Spawn(0);
  Request read(7);
  // Three ids, of which only the first belongs to an instance. A missing one is answered with its
  // id and a 0.
  read.Words({3, uint32_t(inst->id), uint32_t(-5), 12345});
  Reply r = Ask(read);
  EXPECT_EQ(r.U32(), 7u);
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.U32(), uint32_t(inst->id));
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), uint32_t(inst->id));  // the details start with the id
  // Skip the details to the two missing instances: find them at the end.
  std::string tail = r.bytes.substr(r.bytes.size() - 16);
  uint32_t words[4];
  // The last 16 bytes are two pairs of id and 0, so the test need not know how long the details
  // before them are.
  std::memcpy(words, tail.data(), 16);
  EXPECT_EQ(words[0], uint32_t(-5));
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(words[2], 12345u);
  EXPECT_EQ(words[3], 0u);

  int32_t grid = DsGrid_New(2, 2);
  Request set(17);
  // The grid's kind and index, then column 1 and row 1; the final 0 says that the value follows as
  // a number.
  set.Words({5, uint32_t(grid), 1, 1, 0});
  double value = 7.5;
  uint32_t halves[2];
  std::memcpy(halves, &value, 8);
  // The double travels as its two 4-byte halves in memory order, so the link receives the same
  // eight bytes.
  set.Words({halves[0], halves[1]});
  Reply ok = Ask(set);
  EXPECT_EQ(ok.U32(), 17u);
  EXPECT_EQ(ok.U32(), 1u);
  // Column 2 is just past the end of a grid two wide. The edit is refused with a 0 in the reply
  // and the connection goes on.
  Reply refused = Ask(Request(17).Words({5, uint32_t(grid), 2, 0, 0, 0, 0}));
  refused.U32();
  EXPECT_EQ(refused.U32(), 0u);
  // With 1 in place of 0 the value is sent as text, a length and then its bytes.
  Reply text = Ask(Request(17).Words({5, uint32_t(grid), 0, 0, 1}).Text("seven"));
  text.U32();
  EXPECT_EQ(text.U32(), 1u);
  MemoryBuffer cells;
  DebugWrite_DsGrid(&cells, grid, 1);
  cells.Seek(0, 12 + 4 + 4);  // width, height, columns; row 0's kind word
  RValue cell = RValue_Real(0);
  cells.Read(eBuffer_F64, &cell);
  EXPECT_EQ(cell.real, 0);
  // Passes the three header words, the 12 bytes of row 0 and the kind word of row 1, and so lands
  // at byte 28 on the value set above.
  cells.Seek(0, 12 + 12 + 4);
  cells.Read(eBuffer_F64, &cell);
  EXPECT_EQ(cell.real, 7.5);
  DsGrid_Destroy(grid);
}

TEST(DebugLinkState, TagsAreCappedAndCutAndNamesAreMarkedOnce) {
  // The link's state is global and these tests use no fixture, so closing first drops what an
  // earlier test left.
  Debug_Close();
  // Two more than the limit, so the surplus has to be dropped and the warning flag set.
  for (int i = 0; i < kDebugTagLimit + 2; ++i) Debug_AddTag(1, "t%d", i);
  EXPECT_EQ(g_DebugLink.tags.size(), size_t(kDebugTagLimit));
  EXPECT_TRUE(g_DebugLink.tagLimitWarned);
  g_DebugLink.tags.clear();
  std::string longText(600, 'x');
  Debug_AddTag(2, "%s", longText.c_str());
  // 600 characters are cut to 511, and the tag is kept.
  EXPECT_EQ(g_DebugLink.tags.back().text.size(), 511u);

  EXPECT_TRUE(Debug_MarkNameSent(3));  // no array yet: always sent
  // Set by hand, as no debugger has connected here. From now on a name is reported as new just
  // once.
  g_DebugLink.namesSentExists = true;
  EXPECT_TRUE(Debug_MarkNameSent(3));
  EXPECT_FALSE(Debug_MarkNameSent(3));
  EXPECT_TRUE(Debug_MarkNameSent(100000));
  // An index this high is not remembered, so its name counts as unsent each time: sent twice
  // rather than lost.
  EXPECT_TRUE(Debug_MarkNameSent(100000));

  Debug_ConsoleAppend("abc");
  // As long as the whole capacity, so it cannot fit behind the three characters already there; no
  // part of it may be added.
  std::string big(kDebugConsoleCapacity, 'y');
  Debug_ConsoleAppend(big.c_str());  // dropped whole
  EXPECT_EQ(g_DebugLink.console, "abc");

  Debug_BeginModal();
  Debug_BeginModal();
  Debug_EndModal();
  EXPECT_FALSE(Debug_ModalThreadRunning());
  Debug_Close();
}

TEST(DebugLinkState, WithoutAServerTheServiceChangesNothing) {
  Debug_Close();
  // A marker value: had the service gone past its check for a server, it would have put its own
  // time here.
  g_DebugLastService = 5;
  Debug_Update();
  EXPECT_EQ(g_DebugLastService, 5);
  EXPECT_FALSE(Debug_IsConnected());
}

}  // namespace
