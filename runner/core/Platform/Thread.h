// CThread: a worker thread object, and the runner's per-thread slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class Mutex;

// 1 on the main thread (set by start-up), 0 on worker threads.
extern thread_local int32_t g_RunnerThreadSlot;

class CThread;
using ThreadFunction = int32_t (*)(CThread* thread);

class CThread {
 public:
  CThread();
  // Waits for a thread still attached, then frees the lock.
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Priority 0 below normal, 1 normal, 2 time-critical, other values the default; the thread
  // sets it on itself before its function runs (a higher one the system refuses is not taken).
  // False (with lastError set) when the thread could not be made or one is still running.
  bool Start(ThreadFunction function, uint32_t argument, int32_t priority);
  // Waits without limit for the thread to end.
  void WaitForExit();

  std::thread* handle = nullptr;
  uint32_t lastError = 0;
  std::atomic<uint8_t> running{0};  // from Start until the function returns
  uint32_t argument = 0;
  ThreadFunction function = nullptr;
  Mutex* termMutex = nullptr;       // "TermMutex", for the owner's use
  int32_t priority = -1;
  int32_t exitCode = 0;             // the function's result

 private:
  static void ThreadEntry(CThread* self);
};

// Test hook: while above 0, each Start fails as when the system cannot make a thread, and counts it down.
extern std::atomic<int32_t> g_CThreadFailStarts;

// Sleeps the calling thread.
void Thread_SleepMs(uint32_t ms);
