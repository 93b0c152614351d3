// The profiler's call tree, frame and step accounting, text report and debugger block.
#include "runner/core/Code/Profiler.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
// Only says that the counter can be read on this processor; State::tsc decides at run time whether
// it is used.
#define ZB_PROFILER_TSC 1
#endif

#include "platform/sys/Clock.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Platform/Timer.h"

namespace Profiler {
namespace {

// One open mark. `entry` is an index, not a pointer, because the entry vector may move when it
// grows while the mark is open.
struct StackRecord {
  int32_t kind;
  int32_t id;
  int32_t entry;
  uint64_t start;
};

// Everything the profiler keeps, except the measured counter rate and g_ProfilerOn. Init and
// Shutdown assign a fresh State, so the defaults here are also the reset values.
struct State {
  // Times are in clock ticks (see Now); `overhead` is the estimated bookkeeping of the marks so far,
  // `markCost` that of one mark pair.
  uint64_t overhead = 0, markCost = 0;
  bool tsc = false;
  std::vector<StackRecord> stack;
  // The call tree: entry 0 is the root, and the others are linked by firstChild and nextSibling
  // indices, with -1 for none.
  std::vector<Entry> entries;
  bool created = false, enabled = false, paused = false, inFrame = false, recordFrames = false,
       dumpToFile = false;
  std::string fileName;
  uint64_t lastDump = 0;
  std::vector<std::string> codeNames;
  bool codeNamesMade = false;
  int32_t interval = 0;
  int32_t frames = 0;
  // A frameStart of 0 means that there is no previous frame to measure wall time from.
  uint64_t frameStart = 0, frameTotal = 0, wallTotal = 0, stepStart = 0, stepTotal = 0, lastStep = 0;
  int32_t current = 0;
  std::vector<uint32_t> records;
  std::string gamePath;
  int32_t osType = 0;
};
State s;

// Indexed by the id of a kStage mark, so the order has to follow the stage ids.
const char* const kStages[] = {
    "HandleCollision",  "Collision_Instance",       "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",   "HandleAlarm",      "HandleMouse",
    "HandleOther",      "ParticleSystem_UpdateAll", "DrawRoom",            "DrawTheRoom",      "GraphicsFlush",
    "SpriteDraw",       "SpriteDrawSimple",         "SoundTick",           "ProcessMessages",  "Mainloop_Process",
    "RoomSpeedSync",    "DoAStep",                  "RoundTrip",           "ProfileCode",      "TickDebugger",
    "Start_Frame",      "End_Frame"};

const char* const kSystems[] = {"Win32",  "MacOSX", "PSP",   "iOS",   "Android",        "Symbian", "Linux",
                                "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita", "BB10",
                                "PS4",    "XboxOne", "PS3",  "Xbox360", "Windows UWP"};

// The clock of the marks: one read per mark, so it must be cheap. On x86 the time-stamp counter
// (converted to microseconds only for reports); on the virtual clock, and elsewhere, the core's
// microsecond clock, so that a tick is a microsecond.
double g_MicrosPerTsc = 0;

// Readings are comparable only while s.tsc stays the same, so the clock is chosen before anything
// is timed.
uint64_t Now() {
#ifdef ZB_PROFILER_TSC
  if (s.tsc) return __rdtsc();
#endif
  return uint64_t(TimeNowMicros());
}

// Measures the counter's rate against the steady clock once a process, over about a millisecond.
void CalibrateTsc() {
#ifdef ZB_PROFILER_TSC
  if (g_MicrosPerTsc > 0) return;
  using Clock = std::chrono::steady_clock;
  Clock::time_point t0 = Clock::now(), t1;
  uint64_t c0 = __rdtsc(), c1;
  // Clock and counter are read together on each turn, so the last pair belongs to the same moment.
  // For example, 3,000,000 ticks over 1000 microseconds give 1/3000 of a microsecond per tick.
  do {
    t1 = Clock::now();
    c1 = __rdtsc();
  } while (t1 - t0 < std::chrono::milliseconds(1));
  double micros = std::chrono::duration<double, std::micro>(t1 - t0).count();
  // If the counter did not advance, the rate stays 0 and ChooseClock falls back to the microsecond
  // clock.
  if (c1 > c0) g_MicrosPerTsc = micros / double(c1 - c0);
#endif
}

// A span between two readings less the estimated overhead, which may overshoot a span of a few ticks.
uint64_t Since(uint64_t now, uint64_t start) { return now > start ? now - start : 0; }

uint64_t Micros(uint64_t ticks) { return s.tsc ? uint64_t(double(ticks) * g_MicrosPerTsc) : ticks; }

// Entry indices held elsewhere go stale here, so no mark may be open across this call.
void AddRoot() {
  s.entries.clear();
  s.entries.reserve(128);
  s.entries.push_back({0, 0, 0, -1, -1, 0});
  s.current = 0;
}

// Looks among the children of the current entry only, so the same code reached by two callers gets
// two entries. The key holds the kind in its top 4 bits and the id in the low 28: kind 2 with id 5
// is 0x20000005.
int32_t FindOrAddChild(int32_t kind, int32_t id) {
  uint32_t key = (uint32_t(kind) << 28) | (uint32_t(id) & 0x0FFFFFFFu);
  int32_t last = -1;
  for (int32_t i = s.entries[size_t(s.current)].firstChild; i >= 0; i = s.entries[size_t(i)].nextSibling) {
    if (s.entries[size_t(i)].key == key) return i;
    last = i;
  }
  // A new child goes to the end of the list, which keeps siblings in the order they were first
  // met.
  int32_t made = int32_t(s.entries.size());
  s.entries.push_back({key, 0, 0, -1, -1, 0});
  if (last >= 0) s.entries[size_t(last)].nextSibling = made;
  else s.entries[size_t(s.current)].firstChild = made;
  return made;
}

std::string RowName(uint32_t key) {
  uint32_t kind = key >> 28, id = key & 0x0FFFFFFFu;
  if (kind == uint32_t(kStage)) {
    char b[256];
    std::snprintf(b, sizeof b, "[%s]", id < std::size(kStages) ? kStages[id] : "?");
    return b;
  }
  if (kind == uint32_t(kCode)) {
    // Code made after the first report is past the table: "<?>".
    if (int64_t(id) < int64_t(s.codeNames.size()) && int64_t(id) < Code_ListCount() && !s.codeNames[id].empty())
      return s.codeNames[id];
    return "<?>";
  }
  if (kind == uint32_t(kBuiltin) && int64_t(id) < Function_Count()) {
    const FunctionRecord* f = Function_Record(int32_t(id));
    if (f && f->name[0]) return f->name;
  }
  return "<?>";
}

// Built once, at the first report. The names are copied, so the table does not depend on the code
// list's strings afterwards.
void MakeCodeNames() {
  if (s.codeNamesMade) return;
  s.codeNamesMade = true;
  int32_t count = Code_ListCount();
  s.codeNames.assign(size_t(std::max(count, 0)), std::string());
  for (CCode* c = Code_ListHead(); c; c = c->next)
    if (c->index >= 0 && c->index < count && c->name) s.codeNames[size_t(c->index)] = c->name;
}

void Line(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(FILE* f, const char* format, ...) {
  // Longer lines are cut to 1022 characters and the terminator.
  char b[1023];
  va_list args;
  va_start(args, format);
  std::vsnprintf(b, sizeof b, format, args);
  va_end(args);
  std::fprintf(f, "%s\n", b);
}

// The cost of a mark pair, the least of a few rounds (a round may be interrupted), measured on the
// tree that the profiler then starts afresh. It is 0 on the virtual clock, which stands still.
void MeasureMarkCost() {
  constexpr int kPairs = 64;
  uint64_t best = UINT64_MAX;
  for (int round = 0; round < 8; ++round) {
    uint64_t t0 = Now();
    for (int i = 0; i < kPairs; ++i) {
      Push(kStage, 0);
      Pop();
    }
    best = std::min(best, Now() - t0);
  }
  // Whole ticks only: 6400 ticks for 64 pairs give 100, while fewer than 64 ticks give 0.
  s.markCost = best / kPairs;
  s.overhead = 0;
}

void ChooseClock() {
#ifdef ZB_PROFILER_TSC
  if (!zb::sys::IsVirtualClock()) CalibrateTsc();
  s.tsc = !zb::sys::IsVirtualClock() && g_MicrosPerTsc > 0;
#endif
  // Push looks for children under entry 0, so a root must exist before the measurement. The clock
  // must be settled too, as the cost is in its ticks.
  AddRoot();
  MeasureMarkCost();
}

}  // namespace

void Init(const std::string& fileName, int32_t interval, bool version2, const std::string& gamePath,
          int32_t osType) {
  Shutdown();
  s = State{};
  // Set before ChooseClock, because Push and Pop do nothing until it is true and the measured cost
  // would be wrong.
  s.created = true;
  s.dumpToFile = !fileName.empty();
  // A file name selects the text report. Without one, per-frame records are kept unless version2
  // is set, which leaves only the running totals and the tree.
  s.recordFrames = fileName.empty() && !version2;
  s.interval = interval;
  s.stack.reserve(10);
  g_ProfilerOn = false;
  ChooseClock();
  // Drops the stage entry that the cost measurement left in the tree.
  AddRoot();
  if (s.recordFrames) s.records.reserve(32768);
  s.gamePath = gamePath;
  s.osType = osType;
  if (s.dumpToFile) {
    // Only the file report starts by itself; otherwise profiling waits for SetEnabled.
    s.enabled = true;
    bool hasFolder = fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos;
    s.fileName = hasFolder ? fileName : LoadSave_SaveFileName(fileName);
  }
}

bool Created() { return s.created; }

// Returns the bookkeeping time of the marks since the last reset, in microseconds, or 0 when
// profiling is off. Zeroing `overhead` would spoil the start of an open mark, so the stack is
// emptied with it.
int64_t BeginFrame() {
  if (!s.created || !s.enabled || s.paused) {
    g_ProfilerOn = false;
    // Forgetting the start keeps the time spent switched off out of wallTotal.
    s.frameStart = 0;
    return 0;
  }
  g_ProfilerOn = true;
  s.inFrame = true;
  int64_t handed = int64_t(Micros(s.overhead));
  s.overhead = 0;
  s.stack.clear();
  s.current = 0;
  uint64_t t = Now();
  // Wall time runs from one frame's start to the next, so it includes the time between frames.
  if (s.frameStart != 0) s.wallTotal += t - s.frameStart;
  s.frameStart = t;
  return handed;
}

void EndFrame() {
  s.inFrame = false;
  // A frame switched off midway is not counted, but inFrame has already been cleared so that
  // WriteDebuggerData can run.
  if (!g_ProfilerOn) return;
  s.frames += 1;
  uint64_t t = Now();
  // Started at 1000 and ended at 5000 with 300 ticks of overhead, a frame counts as 3700.
  uint64_t frame = Since(t - s.overhead, s.frameStart);
  s.frameTotal += frame;
  uint32_t frameTime = uint32_t(Micros(frame));
  if (s.recordFrames) {
    // Each frame appends its time, its step time and the entry count, then three words per entry
    // if there is more than the root.
    s.records.push_back(frameTime);
    s.records.push_back(uint32_t(Micros(s.lastStep)));
    s.records.push_back(uint32_t(s.entries.size()));
    if (s.entries.size() >= 2)
      for (Entry& e : s.entries) {
        // The packed key becomes a decimal one: kind 2 with id 17 is written as 200017.
        s.records.push_back((e.key >> 28) * 100000u + (e.key & 0x0FFFFFFFu));
        s.records.push_back(uint32_t(Micros(e.frameTime)));
        e.frameTime = 0;
        // Both links share one word, 16 bits each, and -1 becomes 0xFFFF: sibling 3 with no child
        // gives 0x0003FFFF.
        s.records.push_back((uint32_t(e.nextSibling & 0xFFFF) << 16) | uint32_t(e.firstChild & 0xFFFF));
      }
  }
  if (s.dumpToFile && s.interval > 0) {
    // The first counted frame only starts the timer; `interval` is in seconds.
    if (s.lastDump == 0) s.lastDump = t;
    if (Micros(t - s.lastDump) > uint64_t(s.interval) * 1000000u) {
      Dump();
      s.lastDump = t;
    }
  }
}

void BeginStep() {
  // Taken before the Push, whose cost is added to `overhead` and so drops out again in EndStep.
  s.stepStart = Now() - s.overhead;
  s.lastStep = 0;
  Push(kStage, kStageDoAStep);
}

void EndStep() {
  Pop();
  uint64_t d = Since(Now() - s.overhead, s.stepStart);
  s.stepTotal += d;
  s.lastStep = d;
}

// One clock read a mark, last in Push and first in Pop, so a mark's time leaves out its own
// bookkeeping; its parents' times leave it out through `overhead`, which grows by the measured
// cost of a mark pair at each Push.
void Push(int32_t kind, int32_t id) {
  // Without Init there is no root entry to search from.
  if (!s.created) return;
  s.current = FindOrAddChild(kind, id);
  s.overhead += s.markCost;
  s.stack.push_back({kind, id, s.current, 0});
  // With a mark cost of 100, a Push at 1100 starts at 1000. A nested one at 1400 starts at 1200
  // and, popped at 1500, counts 100. Popping the outer one at 1600 gives 1400 - 1000 = 400, the
  // raw 500 less the inner mark's cost.
  s.stack.back().start = Now() - s.overhead;
}

void Pop() {
  // A Pop with no open mark is ignored, as can happen after BeginFrame has emptied the stack.
  if (!s.created || s.stack.empty()) return;
  uint64_t t = Now() - s.overhead;
  StackRecord r = s.stack.back();
  s.stack.pop_back();
  uint64_t d = Since(t, r.start);
  Entry& e = s.entries[size_t(r.entry)];
  e.calls += 1;
  e.time += d;
  e.frameTime += d;
  // The enclosing mark becomes the parent for the next Push, or the root if none is open.
  s.current = s.stack.empty() ? 0 : s.stack.back().entry;
}

// Switching off acts at once, but switching on waits for the next BeginFrame, so that a frame is
// measured from its start.
void SetEnabled(bool on) {
  s.enabled = on;
  if (!on) g_ProfilerOn = false;
}

void SetPaused(bool paused) {
  s.paused = paused;
  if (paused) g_ProfilerOn = false;
}

// Hands over what has gathered since the last call and starts again. A lone 0 means no data, which
// is also the answer inside a frame, where a reset would pull the tree from under open marks.
void WriteDebuggerData(IBuffer* b) {
  if (!s.created || s.inFrame || s.frames == 0) {
    Buffer_WriteInt32Item(b, 0);
    return;
  }
  Buffer_WriteInt32Item(b, s.frames);
  Buffer_WriteFloatItem(b, float(Micros(s.frameTotal)) / 1000.0f);
  Buffer_WriteFloatItem(b, float(Micros(s.stepTotal)) / 1000.0f);
  Buffer_WriteFloatItem(b, float(Micros(s.wallTotal)) / 1000.0f);
  // The count is 1 when only the root exists, yet no rows follow in that case.
  Buffer_WriteInt32Item(b, int32_t(s.entries.size()));
  if (s.entries.size() >= 2)
    for (const Entry& e : s.entries) {
      Buffer_WriteUInt32Item(b, (e.key >> 28) * 100000u + (e.key & 0x0FFFFFFFu));
      Buffer_WriteUInt32Item(b, uint32_t(e.calls));
      Buffer_WriteUInt32Item(b, uint32_t(Micros(e.time)));
      Buffer_WriteInt32Item(b, e.firstChild);
      Buffer_WriteInt32Item(b, e.nextSibling);
    }
  if (s.recordFrames) {
    Buffer_WriteUInt32Item(b, 1);
    for (uint32_t w : s.records) Buffer_WriteUInt32Item(b, w);
    s.records.clear();
  } else {
    Buffer_WriteUInt32Item(b, 0);
  }
  s.frames = 0;
  s.frameTotal = s.wallTotal = s.stepTotal = 0;
  // The stack refers to entries by index, so it is emptied before the tree is rebuilt.
  s.stack.clear();
  AddRoot();
}

// A quotient of the report; 0 when nothing was counted (a report before any frame).
static float Per(float amount, float count) { return count == 0 ? 0.0f : amount / count; }

// Totals are not reset, so each report covers everything gathered so far and overwrites the one
// before it.
void Dump() {
  if (!s.created) return;
  FILE* f = File_OpenUTF8(s.fileName, "w");
  ErrorConsole("Dumping profile data to %s\n", s.fileName.c_str());
  if (!f) {
    ErrorConsole("...FAILED to open file\n");
    return;
  }
  MakeCodeNames();
  struct Row {
    uint32_t key;
    uint64_t calls, time;
  };
  std::vector<Row> rows;
  // Starts at 1 to leave out the root. Entries with the same key are merged wherever they sit in
  // the tree, and since a mark's time includes its children's, 10 ms of code containing 4 ms of
  // itself adds up to 14.
  for (size_t i = 1; i < s.entries.size(); ++i) {
    const Entry& e = s.entries[i];
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == e.key; });
    if (it == rows.end()) rows.push_back({e.key, e.calls, Micros(e.time)});
    else it->calls += e.calls, it->time += Micros(e.time);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
  const char* system = s.osType >= 0 && s.osType < int32_t(std::size(kSystems)) ? kSystems[s.osType] : "?";
  float frames = float(s.frames);
  Line(f, "%s (%s)", s.gamePath.c_str(), system);
  Line(f, "%-30s %d", "Frame Count:", s.frames);
  float frameMs = float(Micros(s.frameTotal)) / 1000.0f, stepMs = float(Micros(s.stepTotal)) / 1000.0f;
  Line(f, "%-30s %d", "Frame total ms:", int32_t(frameMs));
  Line(f, "%-30s %.2f", "Average frame time(ms):", double(Per(frameMs, frames)));
  Line(f, "%-30s %.2f", "Average step time(ms):", double(Per(stepMs, frames)));
  Line(f, "%s", "");
  Line(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  // Row times are microseconds, hence the 0.001: 6000 over 4 frames and 8 calls prints 1.500 ms a
  // frame, 0.750 ms a call and 2.000 calls a frame.
  for (const Row& r : rows)
    Line(f, "%-50s %-12.3f %-12.3f %.3f", RowName(r.key).c_str(), double(Per(float(r.time), frames) * 0.001f),
         double(Per(float(r.time), float(r.calls)) * 0.001f), double(Per(float(r.calls), frames)));
  std::fclose(f);
}

// Has to come before Shutdown, which discards the figures and the file name without writing a
// report.
void FinalDump() {
  if (s.created && s.dumpToFile && !s.fileName.empty()) Dump();
}

void Shutdown() {
  if (!s.created) return;
  g_ProfilerOn = false;
  s = State{};
}

int32_t EntryCount() { return int32_t(s.entries.size()); }
// The pointer leads into the entry vector, so it must not be kept across a Push or a reset of the
// tree.
const Entry* EntryAt(int32_t index) {
  return index >= 0 && index < int32_t(s.entries.size()) ? &s.entries[size_t(index)] : nullptr;
}
int32_t Frames() { return s.frames; }

}  // namespace Profiler
