/*
 * Appends service calls as JSON lines to a file held in per-runtime state. Opening a file resets
 * the failure flag, a failed write sets it, and closing reports it, so the result of Close covers
 * everything since the open.
 */
#include "engine/services/Events.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

struct EventsState {
    std::FILE* file = nullptr;
    std::string path;
    bool failed = false; // a write failed: logged once, then quiet
    ~EventsState() {
        if (file) std::fclose(file);
    }
};

EventsState& S() {
    return RuntimeState<EventsState>();
}

} // namespace

namespace Events {

CallTime Now() {
    const Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return {};
    return {rt->time().frameCount, rt->time().time, rt->time().realtimeSinceStartup};
}

bool OpenFile(const std::string& path) {
    // The old file goes first, so a failed open leaves no file open and later writes do nothing.
    Close();
    EventsState& s = S();
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        Log::Error("Cannot open the events file " + path);
        return false;
    }
    s.path = path;
    s.failed = false;
    return true;
}

bool Close() {
    EventsState& s = S();
    if (!s.file) return true;
    const bool closed = std::fclose(s.file) == 0;
    // Cleared even when fclose fails, since the stream may not be used again after that call.
    s.file = nullptr;
    if (!closed && !s.failed) Log::Error("Cannot write to the events file " + s.path);
    return closed && !s.failed;
}

bool IsOpen() {
    return S().file != nullptr;
}

void Write(std::string_view service, std::string_view call, const nlohmann::json& fields) {
    EventsState& s = S();
    if (!s.file) return;
    nlohmann::ordered_json line;
    const CallTime now = Now();
    line["frame"] = now.frame;
    // To the microsecond: the summed float frame steps carry digits that mean nothing.
    line["time"] = std::round(now.time * 1e6) / 1e6;
    line["service"] = service;
    line["call"] = call;
    // Members are assigned by key after the common ones, so a field named "frame" would replace
    // the frame number. Anything but an object adds nothing.
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    // Flushed per line so a run that is killed keeps what it did.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The flush is tried only when the whole line was accepted. After a failure later lines are
    // still attempted, but the flag stays set, so the log gets one message and Close returns
    // false.
    if ((std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fflush(s.file) != 0) &&
        !s.failed) {
        s.failed = true;
        Log::Error("Cannot write to the events file " + s.path);
    }
}

void Write(std::string_view service, std::string_view call) {
    Write(service, call, nlohmann::json::object());
}

} // namespace Events
} // namespace engine
