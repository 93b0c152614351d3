// The whole program, out of memory under an address-space limit: a request the C++ library makes for a
// script (string_repeat's reserve) and instances made until none fit end with the out-of-memory report. The
// test links the program's allocation operators as the program does.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/runner/shell/game/BytecodeGameFixture.h"

namespace {

// string_repeat("ab", 1000000000): a reserve of 2,000,000,001 bytes.
[[maybe_unused]] const char* kCreate = R"(
  push.d 1000000000
  conv.d.v
  push.s "ab"
  conv.s.v
  call.i string_repeat 2
  popz.v
)";

// obj_maker's Create makes instances of obj_thing (object 1) until memory runs out.
[[maybe_unused]] const char* kMakeInstances = R"(
loop:
  push.i 1
  conv.i.v
  push.i 0
  conv.i.v
  push.i 0
  conv.i.v
  call.i instance_create 3
  popz.v
  b loop
)";

class ProgramOutOfMemory : public BytecodeGameFixture {
 protected:
  // Writes a game whose first object's Create is `listing` (with a second object, obj_thing, to make), runs it
  // in a child process limited to `limit` bytes of address space and gives its exit status; `printed` gets
  // what it wrote to the standard output.
  int RunUnderLimit(const char* listing, rlim_t limit, std::string& printed) {
    zbb::Game game;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_maker_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_maker", create);
    zbb::Object thing;
    thing.name = "obj_thing";
    game.objects.push_back(thing);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    std::string out = (dir / "stdout.txt").string();

    std::fflush(stdout);
    pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      rlimit bound{limit, limit};
      ::setrlimit(RLIMIT_AS, &bound);
      if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(90);
      ::_exit(Run({"-testframes", "2"}));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    printed = text.str();
    return status;
  }
};

#ifdef ZB_SANITIZE
#define ZB_SKIP_UNDER_SANITIZER() \
  GTEST_SKIP() << "the sanitizer's runtime owns the allocation operators and reports a failed request itself"
#else
#define ZB_SKIP_UNDER_SANITIZER() (void)0
#endif

// Create of obj_maker: string_repeat("ab", 1000000000), a reserve of 2,000,000,001 bytes that 1 GiB of
// address space cannot meet; the report gives its size. A game that makes instances until none fit ends with
// the report too, never with an exception's error.
TEST_F(ProgramOutOfMemory, TheReportEndsAGameThatRunsOutOfMemory) {
  ZB_SKIP_UNDER_SANITIZER();
  struct Case {
    const char* what;
    const char* listing;
    const char* printed;
  };
  const Case cases[] = {
      {"a failed library request", kCreate, "Out of Memory allocating 2000000001 bytes\n"},
      {"instances until memory is short", kMakeInstances, "Out of Memory allocating "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string printed;
    int status = RunUnderLimit(c.listing, rlim_t(1) << 30, printed);
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << printed;
    EXPECT_EQ(WEXITSTATUS(status), 255) << printed;
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Error type"), std::string::npos) << printed;
  }
}

}  // namespace
