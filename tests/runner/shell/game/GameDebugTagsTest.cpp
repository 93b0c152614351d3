// What a connected debugger hears of a running game: the console's text and the tags of the frame status.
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

using SteadyClock = std::chrono::steady_clock;

RValue TagsText(const char* s) {
  RValue v = RValue_Undefined();
  RValue::InitString(&v, s);
  return v;
}

// Calls a built-in of the running game and drops its result.
void CallDropping(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  RValue_Clear(&r);
}

// A debugger on the loopback that asks for the frame status and keeps every tag and console text it hears.
class StatusDebugger {
 public:
  explicit StatusDebugger(bool version2) : version2_(version2) {}
  ~StatusDebugger() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connect(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    if (Read(size_t(kGreetingSize)).size() != size_t(kGreetingSize)) return false;
    std::vector<uint8_t> answer = Network_GreetingReply();
    ::send(fd_, answer.data(), answer.size(), MSG_NOSIGNAL);
    return Read(12).size() == 12;
  }
  void Send(uint32_t command) {
    uint32_t request[11] = {kDebugPacketMagic, 44, 44, command};
    ::send(fd_, request, sizeof request, MSG_NOSIGNAL);
  }
  // One status request; false when no whole reply came.
  bool Status() {
    Send(1);
    std::string head = Read(12);
    if (head.size() != 12) return false;
    uint32_t words[3];
    std::memcpy(words, head.data(), 12);
    if (words[0] != kDebugPacketMagic || words[2] != 1 || words[1] < 12) return false;
    body_ = Read(words[1] - 12);
    at_ = 0;
    if (body_.size() != words[1] - 12) return false;
    U32(), U32();  // paused, p
    if (version2_) {
      uint32_t samples = U32();
      at_ += 4 * samples + 4;  // the samples, the frames of the last second
    } else {
      at_ += 4;  // the average frame time
    }
    at_ += 4 + 8;  // memory in use, zero
    if (version2_) {
      uint16_t count = U16();
      for (uint16_t i = 0; i < count; ++i) {
        uint16_t kind = U16();
        tags.push_back(std::to_string(kind) + " " + Text());
      }
    }
    console += Text();
    return at_ <= body_.size();
  }
  // Status requests until the console shows `text` (or twenty seconds have passed).
  bool StatusUntil(const std::string& text) {
    auto end = SteadyClock::now() + std::chrono::seconds(20);
    while (SteadyClock::now() < end) {
      if (!Status()) return false;
      if (console.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::vector<std::string> tags;
  std::string console;

 private:
  std::string Read(size_t n) {
    std::string out;
    char chunk[4096];
    auto end = SteadyClock::now() + std::chrono::seconds(20);
    while (out.size() < n && SteadyClock::now() < end) {
      ssize_t got = ::recv(fd_, chunk, std::min(sizeof chunk, n - out.size()), MSG_DONTWAIT);
      if (got == 0) break;
      if (got > 0) out.append(chunk, size_t(got));
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
  }
  uint32_t U32() {
    uint32_t v = 0;
    if (at_ + 4 <= body_.size()) std::memcpy(&v, body_.data() + at_, 4);
    at_ += 4;
    return v;
  }
  uint16_t U16() {
    uint16_t v = 0;
    if (at_ + 2 <= body_.size()) std::memcpy(&v, body_.data() + at_, 2);
    at_ += 2;
    return v;
  }
  // A length that counts the zero byte, the text and its zero byte.
  std::string Text() {
    uint32_t n = U32();
    if (n == 0 || at_ + n > body_.size()) {
      at_ = body_.size() + 1;
      return "";
    }
    std::string t(body_.data() + at_, n - 1);
    at_ += n;
    return t;
  }
  bool version2_;
  int fd_ = -1;
  std::string body_;
  size_t at_ = 0;
};

class GameDebugTagsTest : public GameRunTest {
 protected:
  void TearDown() override {
    Debug_Close();
    Network_DestroyAll();
    GameRunTest::TearDown();
  }
  struct Heard {
    std::vector<std::string> tags;
    std::string console;
    bool complete = false;
  };
  // Runs the game with a debugger: once it is connected, rm_a's logger shows a message with a CR LF and an
  // LF CR pair, sends a debug event, shows a non-fatal error, flushes the textures and goes to rm_b, whose
  // logger says so; the debugger then restarts the game, and rm_a's logger says so again.
  Heard RunWithDebugger(bool version2) {
    int port = Debug_Open(0);
    EXPECT_GT(port, 0);
    Heard heard;
    std::atomic<bool> done{false};
    std::thread debugger([&] {
      StatusDebugger d(version2);
      heard.complete = d.Connect(port) && d.StatusUntil("in rm_b") && (d.Send(14), d.StatusUntil("restarted")) &&
                       d.Status();
      heard.tags = d.tags;
      heard.console = d.console;
      done = true;
    });
    int phase = 0;
    auto deadline = SteadyClock::now() + std::chrono::seconds(60);
    g_React = [&](const std::string& e, CInstance* self) {
      if (e != "BeginStep" || self->objectIndex != 0) return;
      if (done || SteadyClock::now() > deadline) {
        g_NewRoom = kRoomChangeEndGame;
        return;
      }
      if (phase == 0 && Debug_IsConnected()) {
        CallDropping(self, "show_debug_message", {TagsText("one\r\ntwo\n\rthree")});
        CallDropping(self, "debug_event", {TagsText("hello")});
        CallDropping(self, "show_error", {TagsText("boom"), RValue_Real(0)});
        CallDropping(self, "draw_texture_flush", {});
        CallDropping(self, "room_goto", {RValue_Real(1)});
        phase = 1;
      } else if (phase == 1 && self->id == 100003) {
        CallDropping(self, "show_debug_message", {TagsText("in rm_b")});
        phase = 2;
      } else if (phase == 2 && self->id == 100001) {
        CallDropping(self, "show_debug_message", {TagsText("restarted")});
        phase = 3;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    std::vector<std::string> args = {"MorvelEditor", "-debug", "-headless", "-testnowait", "-game", gameFile,
                                     "-testframes", std::to_string(std::numeric_limits<int32_t>::max())};
    EXPECT_EQ(RunWholeProgram(std::move(args)), 0);
    debugger.join();
    return heard;
  }
};

// The tags of script messages, the game's flow and the texture flush, without the surfaces' own.
std::vector<std::string> WithoutSurfaces(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  for (const std::string& t : tags)
    if (t.find("surface") == std::string::npos) out.push_back(t);
  return out;
}

TEST_F(GameDebugTagsTest, Version2DataWhoseDebugByteIsZeroTagsEachEventOnce) {
  game.header.major = 2;
  game.header.debug = 0;
  Write();
  Heard heard = RunWithDebugger(true);
  ASSERT_TRUE(heard.complete) << heard.console;
  EXPECT_EQ(WithoutSurfaces(heard.tags),
            (std::vector<std::string>{"1 one\r\ntwo\n\rthree", "1 hello", "1 Show error", "4 Flushed all textures",
                                      "2 Room switch from rm_a to rm_b", "1 in rm_b", "2 Game restarted",
                                      "1 restarted"}));
  // The version-2 console makes each pair one line break.
  EXPECT_NE(heard.console.find("one\ntwo\nthree\n"), std::string::npos) << heard.console;
  EXPECT_NE(heard.console.find("boom"), std::string::npos) << heard.console;
}

TEST_F(GameDebugTagsTest, NoTagsForADebugByteOrLegacyDataButTheConsoleStillArrives) {
  for (bool version2 : {true, false}) {
    SCOPED_TRACE(version2 ? "version 2, debug byte 1" : "legacy, debug byte 0");
    game = LogGame();
    game.header.major = version2 ? 2 : 1;
    game.header.debug = version2 ? 1 : 0;
    Write();
    Heard heard = RunWithDebugger(version2);
    ASSERT_TRUE(heard.complete) << heard.console;
    EXPECT_EQ(WithoutSurfaces(heard.tags), std::vector<std::string>{});
    std::string message = version2 ? "one\ntwo\nthree\n" : "one\r\ntwo\n\rthree\n";
    EXPECT_NE(heard.console.find(message), std::string::npos) << heard.console;
    Debug_Close();
    Network_DestroyAll();
  }
}

}  // namespace
