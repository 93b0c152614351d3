// Runs a call that could hang on a thread of its own; a call still running after its limit ends the test process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

// A thread stuck in a loop cannot be stopped, and the locks it holds would hang every later test and
// the process's exit: so a call that does not finish in time fails the run at once.
template <class F>
void MustFinishWithin(int ms, const char* what, F&& fn) {
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    std::thread t([done, &fn] {
        fn();
        std::lock_guard<std::mutex> g(done->m);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock<std::mutex> l(done->m);
    if (!done->cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return done->done; })) {
        fprintf(stderr, "FAILED: %s did not finish within %d ms\n", what, ms);
        fflush(stderr);
        std::_Exit(1);
    }
    l.unlock();
    t.join();
}
