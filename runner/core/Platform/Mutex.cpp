// Mutex over a re-entrant standard lock made on the heap.
#include "runner/core/Platform/Mutex.h"

#include <new>

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex() { delete section_; }

void Mutex::Init(const char* /*name*/) {
  if (section_ == nullptr) section_ = new (std::nothrow) std::recursive_mutex();
}

void Mutex::Lock() {
  if (section_) section_->lock();
}

void Mutex::Unlock() {
  if (section_) section_->unlock();
}
