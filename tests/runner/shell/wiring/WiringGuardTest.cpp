// The wiring guard: after the program's own wiring (Game_InstallRunner) no hook of any services or hook
// record is empty unless EmptyHooks.cpp lists it with its reason. hook_fields.py names every field of every
// record from the headers at build time, so a field or record added later is checked without being listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"
#include "runner/shell/Game/Game_Run.h"
#include "tests/runner/shell/game/GameFixture.h"
#include "tests/runner/shell/wiring/HookFields.h"

namespace {

using namespace hookguard;

const char* const kListFile = "tests/runner/shell/wiring/EmptyHooks.cpp";

// The records as the process starts, and right after the program's wiring; taken once, before any test
// runs the game (a run fills a few hooks of its own, see Until::StartUp).
std::vector<RecordInfo> g_Unwired, g_Wired;

class WiringEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_Unwired = AllRecords();
    Game_InstallRunner();
    g_Wired = AllRecords();
  }
};
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new WiringEnvironment);

enum class State { Filled, Null, Default };

const char* Describe(State s) {
  return s == State::Null ? "null" : "still the value its module gave it (nothing filled it)";
}

struct Hook {
  const FieldInfo* field;
  State state;
};

// Every hook of `now` by path, empty when null or unchanged since the process started.
std::map<std::string, Hook> Hooks(const std::vector<RecordInfo>& now) {
  std::map<std::string, Hook> out;
  if (now.size() != g_Unwired.size()) {
    ADD_FAILURE() << "the generated records changed between two readings";
    return out;
  }
  for (size_t i = 0; i < now.size(); ++i)
    for (size_t j = 0; j < now[i].fields.size(); ++j) {
      const FieldInfo& f = now[i].fields[j];
      if (f.kind != Kind::Hook) continue;
      State s = f.holding.null                               ? State::Null
                : f.holding == g_Unwired[i].fields[j].holding ? State::Default
                                                              : State::Filled;
      out.emplace(f.path, Hook{&f, s});
    }
  return out;
}

std::set<std::string> DataFields(const std::vector<RecordInfo>& now) {
  std::set<std::string> out;
  for (const RecordInfo& r : now)
    for (const FieldInfo& f : r.fields)
      if (f.kind == Kind::Data) out.insert(f.path);
  return out;
}

std::map<std::string, const EmptyHook*> ListByField() {
  std::map<std::string, const EmptyHook*> out;
  for (const EmptyHook& e : EmptyHooks()) out.emplace(e.field, &e);
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

TEST(WiringGuardTest, NoHookIsEmptyAfterTheProgramsWiringUnlessListed) {
  auto listed = ListByField();
  std::vector<std::string> problems;
  for (const auto& [path, hook] : Hooks(g_Wired)) {
    if (hook.state == State::Filled || listed.count(path)) continue;
    problems.push_back(path + " (" + hook.field->member + ", " + hook.field->where + ") is " + Describe(hook.state) +
                       " after the program's wiring: fill it in runner/shell/Game/Wiring.cpp, or list it with its "
                       "reason in " + kListFile);
  }
  EXPECT_TRUE(problems.empty()) << problems.size() << " empty hook(s):" << Joined(problems);
  // The one entry of the former hand list that is not a record field: the core's debug console.
  EXPECT_NE(g_DebugConsole, nullptr);
}

TEST(WiringGuardTest, TheListNamesOnlyHooksThatAreStillEmpty) {
  auto hooks = Hooks(g_Wired);
  std::set<std::string> data = DataFields(g_Wired), seen;
  std::vector<std::string> problems, notes;
  for (const EmptyHook& e : EmptyHooks()) {
    std::string path = e.field;
    if (!seen.insert(path).second) problems.push_back(path + " is listed twice");
    if (std::string(e.reason).empty()) problems.push_back(path + " is listed without a reason");
    auto it = hooks.find(path);
    bool filled = it != hooks.end() && it->second.state == State::Filled;
    if (e.until == Until::BeingFilled) {
      if (it == hooks.end() && !data.count(path)) notes.push_back(path + " is gone");
      else if (filled) notes.push_back(path + " is filled now");
      continue;
    }
    if (it == hooks.end())
      problems.push_back(path + (data.count(path) ? " is a data field: data fields are not hooks and are never listed"
                                                  : " names no hook of any record (renamed or removed?): delete or "
                                                    "mend its entry"));
    else if (filled)
      problems.push_back(path + " is filled by the program's wiring now: delete its entry");
  }
  EXPECT_TRUE(problems.empty()) << kListFile << ":" << Joined(problems);
  if (!notes.empty())
    std::printf("Entries of the BEING FILLED block of %s that can go:%s\n", kListFile, Joined(notes).c_str());
}

// The generated names cover each record whole: its named fields, in offset order with only alignment
// padding between them, add up to its size. A member the generator did not name shows as a gap.
TEST(WiringGuardTest, EveryByteOfEveryRecordBelongsToANamedField) {
  std::vector<std::string> problems;
  for (const RecordInfo& r : g_Wired) {
    if (r.standalone) continue;
    std::vector<const FieldInfo*> fields;
    for (const FieldInfo& f : r.fields) fields.push_back(&f);
    std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
    size_t end = 0;
    for (const FieldInfo* f : fields) {
      size_t aligned = (end + f->align - 1) / f->align * f->align;
      if (f->offset != aligned)
        problems.push_back(r.type + " (" + r.where + "): bytes " + std::to_string(end) + " to " +
                           std::to_string(f->offset) + " before " + f->member + " belong to no named field");
      end = std::max(end, f->offset + f->size);
    }
    size_t whole = (end + r.align - 1) / r.align * r.align;
    if (whole != r.size)
      problems.push_back(r.type + " (" + r.where + "): " + std::to_string(r.size - end) +
                         " bytes after its last named field belong to no named field");
  }
  EXPECT_TRUE(problems.empty()) << "a record member that hook_fields.py did not name:" << Joined(problems);
}

// A floor under the generator: the tables of docs/ARCHITECTURE.md are among the records it found.
TEST(WiringGuardTest, TheGeneratorFindsTheServicesTables) {
  std::set<std::string> paths;
  size_t hooks = 0;
  for (const RecordInfo& r : g_Wired) {
    paths.insert(r.path);
    for (const FieldInfo& f : r.fields) hooks += f.kind == Kind::Hook;
  }
  for (const char* table : {"g_CoreServices", "g_AssetServices", "g_RoomModuleServices", "g_GRServices", "g_GRWindow",
                            "g_FunctionServices", "g_ShellServices", "Audio_Host()", "g_ShellServices.startUp.frame"})
    EXPECT_TRUE(paths.count(table)) << table;
  EXPECT_GT(hooks, 400u);
}

class WiringGuardStartUpTest : public gametest::GameRunTest {};

// Hooks listed as filled during start-up are filled once the game runs its first step.
TEST_F(WiringGuardStartUpTest, HooksListedAsFilledAtStartUpAreFilledOnceTheGameRuns) {
  std::vector<const EmptyHook*> atStartUp;
  for (const EmptyHook& e : EmptyHooks())
    if (e.until == Until::StartUp) atStartUp.push_back(&e);
  if (atStartUp.empty()) GTEST_SKIP() << "no hook is listed as filled at start-up";
  std::vector<RecordInfo> running;
  gametest::g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Step" && self->id == 100001 && running.empty()) running = AllRecords();
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  ASSERT_FALSE(running.empty());
  auto hooks = Hooks(running);
  for (const EmptyHook* e : atStartUp) {
    auto it = hooks.find(e->field);
    ASSERT_NE(it, hooks.end()) << e->field;
    EXPECT_EQ(it->second.state, State::Filled) << e->field << " is " << Describe(it->second.state)
                                               << " in the running game, though listed as filled at start-up";
  }
}

}  // namespace
