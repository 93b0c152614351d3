// The whole program, out of memory: a request the C++ library makes for a script (string_repeat's reserve)
// fails under an address-space limit, and the report gives the size asked for. The test links the program's
// allocation operators as the program does.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/runner/shell/game/BytecodeGameFixture.h"

namespace {

// Create of obj_greedy: string_repeat("ab", 1000000000), a reserve of 2,000,000,001 bytes (unused where
// the test is skipped).
[[maybe_unused]] const char* kCreate = R"(
  push.d 1000000000
  conv.d.v
  push.s "ab"
  conv.s.v
  call.i string_repeat 2
  popz.v
)";

class ProgramOutOfMemory : public BytecodeGameFixture {};

TEST_F(ProgramOutOfMemory, TheReportGivesTheSizeOfAFailedLibraryRequest) {
#ifdef ZB_SANITIZE
  GTEST_SKIP() << "the sanitizer's runtime owns the allocation operators and reports a failed request itself";
#else
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_greedy_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_greedy", create);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  std::string out = (dir / "stdout.txt").string();

  std::fflush(stdout);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 1 GiB of address space: the program runs, the 2 GB request cannot be met.
    rlimit limit{1ul << 30, 1ul << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(90);
    ::_exit(Run({"-testframes", "2"}));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::ifstream file(out);
  std::stringstream printed;
  printed << file.rdbuf();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << printed.str();
  EXPECT_EQ(WEXITSTATUS(status), 255) << printed.str();
  EXPECT_NE(printed.str().find("Out of Memory allocating 2000000001 bytes\n"), std::string::npos) << printed.str();
#endif
}

}  // namespace
