// CThread over std::thread; worker threads clear the runner's thread slot.
#include "runner/core/Platform/Thread.h"

#include <chrono>
#include <new>
#include <system_error>

#include "platform/sys/ThreadPriority.h"
#include "runner/core/Platform/Mutex.h"

// Runs a function on a std::thread and keeps its state in the CThread object. Start fills the
// fields and makes the thread, ThreadEntry runs the function on it, and WaitForExit joins it and
// deletes the handle. A finished thread therefore keeps a non-null handle with running at 0 until
// it is joined.
thread_local int32_t g_RunnerThreadSlot = 0;
std::atomic<int32_t> g_CThreadFailStarts{0};

CThread::CThread() { termMutex = new (std::nothrow) Mutex("TermMutex"); }

CThread::~CThread() {
  // The worker writes to this object until it ends, so it must be joined before any member goes.
  WaitForExit();
  delete termMutex;
}

bool CThread::Start(ThreadFunction fn, uint32_t arg, int32_t prio) {
  if (handle != nullptr) {
    if (running.load()) {
      lastError = uint32_t(std::errc::resource_unavailable_try_again);
      return false;
    }
    WaitForExit();  // a finished thread is reaped before the next start
  }
  if (g_CThreadFailStarts.load() > 0 && g_CThreadFailStarts.fetch_sub(1) > 0) {
    lastError = uint32_t(std::errc::resource_unavailable_try_again);
    return false;
  }
  function = fn;
  argument = arg;
  priority = prio;
  // Set before the thread exists: set afterwards, it could overwrite the 0 of a worker that had
  // already finished.
  running.store(1);
  try {
    handle = new std::thread(&CThread::ThreadEntry, this);
  } catch (const std::system_error& e) {
    lastError = uint32_t(e.code().value());
    running.store(0);
    return false;
  } catch (const std::bad_alloc&) {
    lastError = uint32_t(std::errc::not_enough_memory);
    running.store(0);
    return false;
  }
  return true;
}

void CThread::ThreadEntry(CThread* self) {
  g_RunnerThreadSlot = 0;
  // An unprivileged process may not raise a thread's priority: the thread then runs at the one it has.
  using zb::sys::ThreadPriority;
  if (self->priority == 0) zb::sys::SetCurrentThreadPriority(ThreadPriority::BelowNormal);
  if (self->priority == 1) zb::sys::SetCurrentThreadPriority(ThreadPriority::Normal);
  if (self->priority == 2) zb::sys::SetCurrentThreadPriority(ThreadPriority::TimeCritical);
  self->exitCode = self->function ? self->function(self) : 0;
  // Cleared after exitCode is stored, so whoever sees the worker's 0 here can read the result.
  self->running.store(0);
}

void CThread::WaitForExit() {
  if (handle == nullptr) return;
  if (handle->joinable()) handle->join();
  delete handle;
  handle = nullptr;
}

void Thread_SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
