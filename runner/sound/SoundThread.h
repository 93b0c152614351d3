// Worker threads of the audio layer: a CThread that runs a body given by its owner.
#pragma once

#include <cstdint>
#include <functional>

#include "runner/core/Platform/Thread.h"

class SoundThread : public CThread {
public:
    SoundThread() = default;
    // Waits for a running body here: ~CThread would wait only after body_ is gone.
    ~SoundThread();
    // Waits for a previous body, then starts this one at the priority (0 below normal, 1 normal,
    // 2 time-critical). False when no thread could be made: the system's error is in lastError.
    bool Run(std::function<void()> body, int32_t priority);
    // True on the thread this object runs.
    bool IsCurrent() const;

private:
    static int32_t Entry(CThread* thread);
    std::function<void()> body_;
};
