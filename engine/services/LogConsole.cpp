/*
 * Collects log entries through a sink registered for the component's lifetime, and notes in the
 * events file when the console is shown or hidden.
 */
#include "engine/services/LogConsole.h"

#include "engine/services/Events.h"

namespace engine {

LogConsole::LogConsole(size_t capacity) : capacity_(capacity) {
    Log::AddSink(&sink_);
}

LogConsole::~LogConsole() {
    Log::RemoveSink(&sink_);
}

void LogConsole::SetCapacity(size_t capacity) {
    capacity_ = capacity;
    if (lines_.size() > capacity_) changes_++;
    while (lines_.size() > capacity_)
        lines_.pop_front();
}

void LogConsole::Add(const LogEntry& entry) {
    if (capacity_ == 0) return;
    // Makes room before adding, so the size never passes the capacity; zero was ruled out above.
    while (lines_.size() >= capacity_)
        lines_.pop_front();
    lines_.push_back(entry);
    changes_++;
}

void LogConsole::OnEnable() {
    if (!gameObject().IsTemplate()) Events::Write("console", "shown");
}

void LogConsole::OnDisable() {
    if (!gameObject().IsTemplate()) Events::Write("console", "hidden");
}

} // namespace engine
