// Worker threads of the audio layer over the runner's CThread.
#include "runner/sound/SoundThread.h"

#include <thread>
#include <utility>

// Runs a stored function on a worker thread, one at a time: Run waits for the previous body before
// replacing it, and Entry calls it on the new thread.
SoundThread::~SoundThread() { WaitForExit(); }

bool SoundThread::Run(std::function<void()> body, int32_t priority) {
    WaitForExit();
    body_ = std::move(body);
    return Start(&SoundThread::Entry, 0, priority);
}

bool SoundThread::IsCurrent() const { return handle != nullptr && handle->get_id() == std::this_thread::get_id(); }

int32_t SoundThread::Entry(CThread* thread) {
    static_cast<SoundThread*>(thread)->body_();
    return 0;
}
