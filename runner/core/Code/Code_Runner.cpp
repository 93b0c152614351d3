// Runner-wide switches and hook tables of the execution core.
#include "runner/core/Code/Code_Runner.h"

#include "runner/core/Code/Game_Header.h"

GameHeader g_Header;
bool g_CodeRunning = true;
bool g_VMTraceSwitch = false;
bool g_HeadlessFlag = false;
bool g_TraceSwitch = false;
int32_t g_BytecodeVersion = 16;
bool g_SpatialTreeMode = false;
bool g_RoundingOption = false;
bool g_CompiledMode = true;
double g_MathEpsilon = 1e-10;
bool g_ProfilerOn = false;
