// Seeded mutation loop over bytecode game data: programs of every instruction family, their code
// words damaged, written as game data and loaded. Each damaged program is refused at load with a
// one-line message, or it loads and every script runs without a crash or a read outside the stack
// (the sanitizer build checks each access). A script that loops is ended after a budget of branches.
//
// It runs for ZB_BYTECODE_FUZZ_SECONDS seconds or ZB_BYTECODE_FUZZ_ROUNDS rounds, whichever ends
// first (3 and 600 by default: a short test run that is the same on every machine); for a long run
// by hand:
//   ZB_BYTECODE_FUZZ_SECONDS=600 ZB_BYTECODE_FUZZ_ROUNDS=100000000 build/dev/tests/assets/bytecode_fuzz_tests
// ZB_BYTECODE_FUZZ_SEED picks another sequence (1 by default); ZB_BYTECODE_FUZZ_ROUND=r runs round r
// of the seed alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Console.h"
#include "runner/core/javascript/JS_Builtins.h"
#include "runner/core/javascript/JS_Exception.h"
#include "tests/runner/assets/Mutation.h"
#include "tests/runner/core/VM/VMFixture.h"

#if defined(ZB_SANITIZE) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ZB_FUZZ_HAS_LSAN 1
#endif

// Damaged code leaks what it misreads (a string slot popped as a number): the leak report would
// fail every run; what this target looks for is memory read or written out of place. The rounds'
// allocations are left out of the leak check, whatever ASAN_OPTIONS the run sets.
struct LeaksIgnored {
#ifdef ZB_FUZZ_HAS_LSAN
  LeaksIgnored() { __lsan_disable(); }
  ~LeaksIgnored() { __lsan_enable(); }
#endif
};

namespace {

using Clock = std::chrono::steady_clock;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Programs that together use every instruction family: constants and conversions, arithmetic and
// bits, comparisons and branches, locals, duplication and swaps, calls of built-ins and scripts,
// with-statements, returns and exits.
const std::vector<std::pair<const char*, const char*>> kPrograms = {
    {"arith", "push.i 7\npush.d 2.5\nmul.d.i\npush.l 3\nadd.l.d\nconv.d.i\npush.i 5\nshl.i.i\nneg.i\nnot.i\n"
              "push.i 3\nrem.i.i\nconv.i.v\nret.v"},
    {"strings", "push.s \"ab\"\nconv.s.v\ndup.v 0\nadd.v.v\npush.s \"x\"\ndup.s 0\nadd.s.s\nconv.s.v\nadd.v.v\nret.v"},
    {"loop", "push.d 0\nconv.d.v\npop.v.v local.n\nmore:\npush.l.v n\npush.d 1\nadd.d.v\npop.v.v local.n\n"
             "push.l.v n\npush.d 20\nset.d.v lt\nbt more\npush.l.v n\nret.v"},
    {"swaps", "push.d 3\nconv.d.v\npush.d 2\nconv.d.v\npush.d 1\nconv.d.v\ndup.v swap 1 2\ncall.i vm_digits 3\n"
              "push.d 7\npush.d 1\npush.d 2\npop.e.d 2 0\nsub.d.d\npopz.d\npopz.d\nret.v"},
    {"calls", "push.d 2\nconv.d.v\npush.d 1\nconv.d.v\ncall.i scr_pair 2\npush.d 4\nconv.d.v\ncall.i vm_keep 2\n"
              "call.i scr_int 0\npopz.v\nret.v"},
    {"scr_pair", "push.b.v @argument0\npush.b.v @argument1\npush.d 10\nconv.d.v\nmul.v.v\nadd.v.v\nret.v"},
    {"scr_int", "push.i 5\nret.i"},
    {"with", "push.i -3\npushenv done\nbody:\ncall.i vm_visit 0\npopz.v\ndone:\npopenv body\npush.i -1\n"
             "pushenv out\nagain:\npush.i 31999\nbreak.e 65535\npopz.i\nout:\npopenv again\nexit.i"},
    {"branches", "push.i 1\nbf other\npush.d 1\nb end\nother:\npush.d 2\nend:\npush.d 2\nset.d.d eq\nbt yes\n"
                 "push.d 0\nconv.d.v\nret.v\nyes:\npush.d 1\nconv.d.v\nexit.i"},
};

// Programs of the script object model: try blocks whose handlers take a throw from deep in an
// expression or from a called script, the model's forms of arithmetic and comparison, and a
// built-in called through its function value.
const std::vector<std::pair<const char*, const char*>> kModelPrograms = {
    {"trying", "push.d 9\nconv.d.v\npush.i -1\nconv.i.v\npush.i 124\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
               "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\npush.d 5\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npopz.v\n"
               "popz.v\nexit.i\ncall.i @@finish_catch@@ 0\npopz.v\npopz.v\nret.v"},
    {"unhooking", "push.i -1\nconv.i.v\npush.i 64\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\ncall.i scr_thrower 0\n"
                  "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nexit.i\ncall.i @@try_unhook@@ 0\npopz.v\n"
                  "call.i @@finish_catch@@ 0\npopz.v\nret.v"},
    {"scr_thrower", "push.s \"boom\"\nconv.s.v\ncall.i @@throw@@ 1\npopz.v\npush.d 1\nconv.d.v\nret.v"},
    {"model_forms", "push.d 2\nconv.d.v\npush.s \"3\"\nconv.s.v\nadd.v.v mode=1\npush.d 4\nconv.d.v\nmul.v.v mode=1\n"
                    "push.d 1\nconv.d.v\nset.v.v 12\nconv.b.v\nret.v"},
    {"value_call", "push.d 7\nconv.d.v\ncall.i @@GlobalScope@@ 0\ncall.i @@GlobalScope@@ 0\npush.v -9.zb\n"
                   "push.v -9.vm_digits\ncall.v #0 1\nret.v"},
};

// Opcode bytes a damaged word may take.
const uint8_t kOpcodes[] = {0xC0, 0x80, 0xC1, 0xC2, 0xC3, 0x84, 0x45, 0x05, 0x86, 0x07, 0x08, 0x09, 0x0A,
                            0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xB6, 0xB7,
                            0xB8, 0xD9, 0x99, 0xBA, 0xBB, 0x9C, 0x9D, 0x9E, 0xFF};

uint32_t WordAt(const std::vector<uint8_t>& code, size_t w) {
  uint32_t v;
  std::memcpy(&v, &code[w * 4], 4);
  return v;
}
void SetWord(std::vector<uint8_t>& code, size_t w, uint32_t v) { std::memcpy(&code[w * 4], &v, 4); }

// One damage to a code body's words: a new opcode, new types, a new low half (counts, immediates,
// branch offsets), a flipped bit, a random word, or a word removed or repeated.
void Damage(std::vector<uint8_t>& code, mutation::Random& random) {
  size_t words = code.size() / 4;
  if (words == 0) return;
  size_t w = size_t(random.Below(words));
  uint32_t v = WordAt(code, w);
  switch (random.Below(7)) {
    case 0: SetWord(code, w, (v & 0x00FFFFFFu) | uint32_t(kOpcodes[random.Below(sizeof kOpcodes)]) << 24); break;
    case 1: SetWord(code, w, (v & 0xFF00FFFFu) | (uint32_t(random.Below(256)) << 16)); break;
    case 2: SetWord(code, w, (v & 0xFFFF0000u) | (uint32_t(int32_t(random.Below(64)) - 32) & 0xFFFFu)); break;
    case 3: SetWord(code, w, v ^ (1u << uint32_t(random.Below(32)))); break;
    case 4: SetWord(code, w, random.Next()); break;
    case 5: code.erase(code.begin() + long(w * 4), code.begin() + long(w * 4 + 4)); break;
    default: code.insert(code.begin() + long(w * 4), code.begin() + long(w * 4), code.begin() + long(w * 4 + 4)); break;
  }
}

// Damaged code may loop or recurse without end, as any code may: a script's run is ended once it
// has taken a budget of branches (the machine pumps messages every 4096) or of script calls (each
// one is traced on the debug console while the trace switch is on).
int32_t g_Pumps = 0;
int32_t g_Calls = 0;
void EndLongRuns() {
  if (++g_Pumps > 16) VM_EndFrame(g_CurrentVMFrame);
}
struct CallBudget : tagIConsole {
  void Output(const char*, ...) override {
    if (++g_Calls > 20000) VM_EndFrame(g_CurrentVMFrame);
  }
};

using Programs = std::vector<std::pair<const char*, const char*>>;

class BytecodeFuzz : public vm_test::Program {
 protected:
  void DamageAndRun(const Programs& programs);
};

TEST_F(BytecodeFuzz, DamagedBytecodeIsRefusedOrRunsSafely) { DamageAndRun(kPrograms); }

TEST_F(BytecodeFuzz, DamagedScriptModelBytecodeIsRefusedOrRunsSafely) {
  static bool registered = false;
  if (!registered) JS_RegisterBuiltins();
  registered = true;
  game.header.infoFlags |= 0x8000;
  DamageAndRun(kModelPrograms);
}

void BytecodeFuzz::DamageAndRun(const Programs& programs) {
  [[maybe_unused]] LeaksIgnored leaksIgnored;  // empty without the leak checker
  for (const auto& p : programs) Script(p.first, p.second);
  ASSERT_TRUE(Load()) << "the programs as written load";
  UnloadGameData();
  g_CoreServices.processMessages = EndLongRuns;
  CallBudget budgetConsole;
  tagIConsole* savedConsole = g_DebugConsole;
  g_DebugConsole = &budgetConsole;
  g_TraceSwitch = true;
  const zbb::Game clean = game;
  const uint32_t seed = uint32_t(EnvNumber("ZB_BYTECODE_FUZZ_SEED", 1));
  const long only = EnvNumber("ZB_BYTECODE_FUZZ_ROUND", -1);
  const auto budget = std::chrono::seconds(EnvNumber("ZB_BYTECODE_FUZZ_SECONDS", 3));
  const long most = EnvNumber("ZB_BYTECODE_FUZZ_ROUNDS", 600);
  const auto start = Clock::now();
  long rounds = 0, refused = 0, ran = 0;
  for (long round = only >= 0 ? only : 0; only >= 0 ? round == only : Clock::now() - start < budget && round < most;
       ++round) {
    mutation::Random random{seed * 2654435761u ^ uint32_t(round) * 40503u};
    game = clean;
    auto& body = game.bytecode[size_t(random.Below(game.bytecode.size()))];
    for (uint32_t n = 1 + uint32_t(random.Below(3)); n > 0; --n) Damage(body.code, random);
    const auto began = Clock::now();
    std::string err;
    vm_test::Errors().clear();
    if (Load(&err)) {
      for (const auto& p : programs) {
        g_Pumps = g_Calls = 0;
        RValue result = RValue_Undefined();
        ScriptArguments none{0, nullptr};
        Script_Perform(Script_Find(p.first), nullptr, nullptr, 0, &result, &none);
        RValue_Clear(&result);
        JS_ResetException();  // an exception a damaged script left pending ends with it
      }
      ++ran;
    } else if (!err.empty()) {
      ++refused;
      EXPECT_EQ(err.find('\n'), std::string::npos) << "round " << round << ": " << err;
    }
    UnloadGameData();
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    // Not a speed goal: a round that takes this long is a hang in the making.
    EXPECT_LT(took, 10.0) << "round " << round << " of seed " << seed;
    ++rounds;
  }
  g_CoreServices.processMessages = nullptr;
  g_TraceSwitch = false;
  g_DebugConsole = savedConsole;
  g_ErrorFlag = false;
  std::printf("bytecode fuzz: seed %u, %ld rounds, %ld refused, %ld ran\n", seed, rounds, refused, ran);
  EXPECT_GT(rounds, 0);
  if (only < 0 && rounds > 50) {
    // Damage that is always refused or always run would test only one side.
    EXPECT_GT(refused, rounds / 10);
    EXPECT_GT(ran, rounds / 10);
  }
}

}  // namespace
