#pragma once
// The in-game log console stand-in: keeps the last `capacity` engine log lines from the moment it
// is made, and is shown or hidden as a whole with its scene object (or its own enabled flag).
#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

class LogConsole : public Component {
    KELO_TYPE(LogConsole)
public:
    explicit LogConsole(size_t capacity = 200);
    ~LogConsole() override;

    size_t capacity() const { return capacity_; }
    // Drops the oldest lines beyond the new capacity.
    void SetCapacity(size_t capacity);
    // Oldest first.
    const std::deque<LogEntry>& lines() const { return lines_; }
    void Clear() {
        lines_.clear();
        changes_++;
    }
    // Counts every change of the kept lines, so a view can tell when to redraw.
    uint64_t changes() const { return changes_; }
    bool shown() const { return isActiveAndEnabled() && !gameObject().IsTemplate(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Sink : LogSink {
        LogConsole* console;
        explicit Sink(LogConsole* c) : console(c) {}
        void Write(const LogEntry& entry) override { console->Add(entry); }
    };
    void Add(const LogEntry& entry);

    size_t capacity_;
    std::deque<LogEntry> lines_;
    uint64_t changes_ = 0;
    Sink sink_{this};
};

} // namespace engine
