// The profiler: a call tree of marks (built-ins, game code, runner stages) with counts and times,
// reported to a file at an interval or handed to the debugger link with per-frame records.
#pragma once

#include <cstdint>
#include <string>

struct IBuffer;

namespace Profiler {

// Kinds of marks.
constexpr int32_t kBuiltin = 0;
constexpr int32_t kCode = 1;
constexpr int32_t kStage = 6;

// The runner stages: the ids of marks of kind kStage, named in the report.
enum StageId : int32_t {
  kStageHandleCollision = 0,
  kStageCollisionInstance = 1,
  kStageComputeBoundingBox = 2,
  kStagePreciseCollision = 3,
  kStageHandleStep = 4,
  kStageHandleInstanceMovement = 5,
  kStagePhysicsWorldUpdate = 6,
  kStageUpdateActiveLists = 7,
  kStageHandleAlarm = 8,
  kStageHandleMouse = 9,
  kStageHandleOther = 10,
  kStageParticleSystemUpdateAll = 11,
  kStageDrawRoom = 12,
  kStageDrawTheRoom = 13,
  kStageGraphicsFlush = 14,
  kStageSpriteDraw = 15,
  kStageSpriteDrawSimple = 16,
  kStageSoundTick = 17,
  kStageProcessMessages = 18,
  kStageMainloopProcess = 19,
  kStageRoomSpeedSync = 20,
  kStageDoAStep = 21,
  kStageRoundTrip = 22,
  kStageProfileCode = 23,
  kStageTickDebugger = 24,
  kStageStartFrame = 25,
  kStageEndFrame = 26,
};

// Creates the profiler. With a file name it is on from the start and writes its report every
// `interval` seconds (never with 0) and at the end; without one it waits for the debugger and, on
// the older runtime, keeps per-frame records. `gamePath` and `osType` head the report.
void Init(const std::string& fileName, int32_t interval, bool version2, const std::string& gamePath,
          int32_t osType);
bool Created();
// Frame start and end; BeginFrame gives the bookkeeping time of the frame that just ended.
int64_t BeginFrame();
void EndFrame();
void BeginStep();
void EndStep();
void Push(int32_t kind, int32_t id);
void Pop();
void SetEnabled(bool on);
void SetPaused(bool paused);
// The block the debugger link sends: counts, totals, the tree and the frame records; then a reset.
void WriteDebuggerData(IBuffer* buffer);
// The text report; FinalDump writes it at the end of a run that reports to a file.
void Dump();
void FinalDump();
void Shutdown();

// Read access for tests and the debugger. Times are in the profiler's clock ticks (microseconds on
// the virtual clock); the report and the debugger block give microseconds.
struct Entry {
  uint32_t key;
  uint64_t calls;
  uint64_t time;
  int32_t firstChild;
  int32_t nextSibling;
  uint64_t frameTime;
};
int32_t EntryCount();
const Entry* EntryAt(int32_t index);
int32_t Frames();

}  // namespace Profiler
