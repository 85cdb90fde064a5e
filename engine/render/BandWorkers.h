#pragma once
// A few helper threads for the drawer: they fill bands of the picture alongside the drawing thread.
// Bands never share a row, so the picture is the same whichever thread fills which band.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BandWorkers {
public:
    // `helpers` threads besides the caller's (0: the caller does every band itself).
    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int helpers() const { return static_cast<int>(threads_.size()); }

    // Calls job(band) once for every band in [0, count), on the helpers and the calling thread, and
    // returns when all are done. Allocates nothing.
    template <class F> void Run(int count, F& job) {
        Start(
            count, [](void* f, int band) { (*static_cast<F*>(f))(band); }, &job);
    }

    // The helpers a drawer takes by default: up to three, one core left to the rest of the frame.
    static int DefaultHelpers();

private:
    void Start(int count, void (*call)(void*, int), void* job);
    void Work();
    void Loop();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    uint64_t generation_ = 0;
    int busy_ = 0;
    bool quit_ = false;
    int count_ = 0;
    void (*call_)(void*, int) = nullptr;
    void* job_ = nullptr;
    std::atomic<int> next_{0};
};

} // namespace engine
