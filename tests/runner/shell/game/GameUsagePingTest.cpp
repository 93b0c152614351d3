// The usage ping of the running game: one per process, after the drawing of a step, only for data with a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/MachineId.h"
#include "runner/networking/Usage_Ping.h"
#include "runner/shell/Game/Game_Step.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/networking/UsagePingDecode.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

struct Caught {
  std::string url;
  std::string lastEvent;  // the log's last entry when the request was made
};
std::vector<Caught> g_Caught;

void CatchGet(const std::string& url) { g_Caught.push_back({url, g_Log.empty() ? "" : g_Log.back()}); }

// The HTTP leg is replaced by a catcher: no request leaves the machine.
class GameUsagePingTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    wiredGet = g_UsageHttpGet;
    g_UsageHttpGet = CatchGet;
    g_UsagePingSent = false;
    g_Caught.clear();
  }
  void TearDown() override {
    g_UsageHttpGet = wiredGet;
    GameRunTest::TearDown();
  }
  UsageHttpGetFn wiredGet = nullptr;
};

TEST_F(GameUsagePingTest, AGameWithABlockSendsOnePingForTheWholeProcess) {
  ASSERT_NE(wiredGet, nullptr) << "the wiring sends the ping through the HTTP facility";
  game.header.major = 2;
  zbb::UsageStats usage;
  usage.gameId[0] = 0x5A;
  usage.gameId[15] = 0xC3;
  game.header.usage = usage;
  Write();
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_EQ(g_Caught.size(), 1u);
  const std::string& last = g_Caught[0].lastEvent;
  EXPECT_EQ(last.substr(last.find(' ') + 1), "Draw") << "sent after the drawing of the first step: " << last;
  std::string text = usagetest::DecodedData(g_Caught[0].url, 1 << 16);
  for (const char* part : {"\"mGM\" : \"5a0000000000000000000000000000c3\", ", "\"gN\" : \"MorvelEditor\", ",
                           "\"gpad\" : \""})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // A restart of the game in the same process sends nothing more.
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(g_Caught.size(), 1u);
}

TEST_F(GameUsagePingTest, NothingIsSentWithoutAnEnabledBlock) {
  struct Case {
    const char* name;
    uint32_t major;
    bool block;
    uint32_t enable;
  } cases[] = {{"version 2 without a block", 2, false, 1},
               {"a block switched off", 2, true, 0},
               {"version 1 data", 1, true, 1}};
  for (const Case& c : cases) {
    g_UsagePingSent = false;
    game.header.major = c.major;
    game.header.usage.reset();
    if (c.block) {
      game.header.usage = zbb::UsageStats{};
      game.header.usage->enable = c.enable;
    }
    Write();
    ASSERT_EQ(Run({"-testframes", "3"}), 0) << c.name;
    EXPECT_TRUE(g_Caught.empty()) << c.name;
  }
}

// os_get_info's "udid" is the machine's hash that the ping sends as "mID": the same on every run of the machine,
// another for another machine, never the identifier itself; "NOT SUPPORTED" when no identifier can be read.
TEST_F(GameUsagePingTest, TheUdidIsThePingsMachineHashAndNeverTheIdentifier) {
  game.header.major = 2;
  game.header.usage = zbb::UsageStats{};
  Write();
  std::string udid;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    RValue map = CallBuiltin(self, "os_get_info", {});
    RValue value = CallBuiltin(self, "ds_map_find_value", {R(map.real), Text("udid")});
    udid = value.Kind() == VALUE_STRING && value.str ? value.str->text : "<not a string>";
    RValue_Clear(&value);
    CallBuiltin(self, "ds_map_destroy", {R(map.real)});
  };
  // One run: the udid it read and the "mID" of its ping.
  auto run = [&](std::string* mid) {
    udid.clear();
    g_Caught.clear();
    g_UsagePingSent = false;
    EXPECT_EQ(Run({"-testframes", "2"}), 0);
    if (mid && g_Caught.size() == 1) {
      std::string text = usagetest::DecodedData(g_Caught[0].url, 1 << 16);
      size_t at = text.find("\"mID\" : \"");
      *mid = at == std::string::npos ? "" : text.substr(at + 9, 32);
    }
    return udid;
  };
  const std::string first = (dir / "machine-id").string(), second = (dir / "dbus-machine-id").string();
  const std::string id = "4f3c2b1a00112233445566778899aabb", otherId = "99887766554433221100ffeeddccbbaa";
  WriteText(first, id + "\n");
  Platform_SetMachineIdFiles(first, second);
  std::string mid;
  std::string once = run(&mid), again = run(nullptr);
  EXPECT_EQ(once.size(), 32u) << once;
  EXPECT_EQ(once.find_first_not_of("0123456789abcdef"), std::string::npos) << once;
  EXPECT_EQ(once.find(id), std::string::npos) << once;
  EXPECT_EQ(once, mid) << "the ping's hash";
  EXPECT_EQ(again, once) << "the same on every run";
  WriteText(first, otherId + "\n");
  std::string other = run(nullptr);
  EXPECT_NE(other, once);
  EXPECT_EQ(other.size(), 32u) << other;
  std::filesystem::remove(first);
  EXPECT_EQ(run(nullptr), "NOT SUPPORTED");
  Platform_SetMachineIdFiles("", "");
}

}  // namespace
