/*
 * Shares numbered bands between the caller and sleeping helper threads. Start publishes the job
 * under the mutex, raises generation_ and wakes the helpers; all of them then draw bands from one
 * atomic counter until it reaches count_. Start returns only when every helper has reported back,
 * so the job may live on the caller's stack, but only one Start may run at a time.
 */
#include "engine/render/BandWorkers.h"

#include <algorithm>

namespace engine {

BandWorkers::BandWorkers(int helpers) {
    for (int i = 0; i < helpers; i++)
        threads_.emplace_back([this] { Loop(); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

int BandWorkers::DefaultHelpers() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The core count may be reported as 0 when unknown; the resulting -1 becomes no helpers.
    return std::clamp(cores - 1, 0, 3);
}

void BandWorkers::Work() {
    for (int band = next_.fetch_add(1); band < count_; band = next_.fetch_add(1))
        call_(job_, band);
}

void BandWorkers::Loop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations ignores spurious wake-ups and still catches work published
            // before this thread began to wait.
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
        }
        Work();
        std::lock_guard<std::mutex> lock(mutex_);
        if (--busy_ == 0) done_.notify_one();
    }
}

void BandWorkers::Start(int count, void (*call)(void*, int), void* job) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int band = 0; band < count; band++)
            call(job, band);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        call_ = call;
        job_ = job;
        count_ = count;
        next_.store(0);
        // Counts helpers, not bands: even one that gets no band reads count_ without the lock, so
        // the fields must not change until it is done.
        busy_ = static_cast<int>(threads_.size());
        generation_++;
    }
    wake_.notify_all();
    Work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
}

} // namespace engine
