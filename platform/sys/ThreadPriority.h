// Scheduling priority of the calling thread.
#pragma once

namespace zb::sys {

enum class ThreadPriority { BelowNormal, Normal, TimeCritical };

// Sets the calling thread's priority against the process's normal one. False when the system refused it: a
// higher priority needs a privilege an ordinary user lacks, and the thread then keeps the one it had.
bool SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace zb::sys
