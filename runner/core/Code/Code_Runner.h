// Runner-wide switches and the shell and platform hooks the execution core calls.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

// Set by start-up, cleared at shutdown; code runs only while set.
extern bool g_CodeRunning;
// -vmtrace / debug_event("VMTraceOn"): new objects record their creation stack.
extern bool g_VMTraceSwitch;
// -headless.
extern bool g_HeadlessFlag;
// -trace: script calls are written to the debug console.
extern bool g_TraceSwitch;
// The game data's bytecode version (16 in this game).
extern int32_t g_BytecodeVersion;
// The game data's collision switches (fast collision: the collision tree; collision variant: box
// rounding), set by the loader after a load and cleared when the data is unloaded.
extern bool g_SpatialTreeMode;
extern bool g_RoundingOption;
// Set while a compiled (not bytecode) program runs.
extern bool g_CompiledMode;
// Tolerance of numeric comparisons (math_set_epsilon).
extern double g_MathEpsilon;


// Profiler of the shell (kind 0 built-in index, 1 code index).
extern bool g_ProfilerOn;
inline void Profiler_Push(int32_t kind, int32_t id) { if (g_ProfilerOn && g_CoreServices.profiler.push) g_CoreServices.profiler.push(kind, id); }
inline void Profiler_Pop() { if (g_ProfilerOn && g_CoreServices.profiler.pop) g_CoreServices.profiler.pop(); }
// One profiled call of a runner stage (kind 6) over a scope, on every path out of it.
struct ProfilerStageMark {
  explicit ProfilerStageMark(int32_t stage) { Profiler_Push(6, stage); }
  ~ProfilerStageMark() { Profiler_Pop(); }
  ProfilerStageMark(const ProfilerStageMark&) = delete;
  ProfilerStageMark& operator=(const ProfilerStageMark&) = delete;
};
