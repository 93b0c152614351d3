// Mutex: the runner's named, re-entrant lock.
#pragma once

#include <mutex>

class Mutex {
 public:
  // The name ("MemoryManagerMutex", "DsMutex", ...) is not kept.
  explicit Mutex(const char* name);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Makes the lock when it has none yet.
  void Init(const char* name);
  // Re-entrant for the owning thread; every Lock needs its Unlock.
  void Lock();
  void Unlock();

 private:
  std::recursive_mutex* section_ = nullptr;
};
