#pragma once
// The engine's error policy in code (CONVENTIONS.md has it in words):
// - outside input and data (files, levels, web answers, scripts): a clear log line and the safe
//   default, never a crash;
// - a caller's misuse of the engine or kit API: KELO_CHECK, an error line that names the call (the
//   test fixture fails a test on any error line it did not expect), then the safe default;
// - exceptions only where a rule of the system asks for them (awaited task failures, signals,
//   cancellations). At every callback boundary the engine owns, GuardedCall logs what escapes.
#include <string_view>
#include <utility>

namespace engine {

// Logs a misuse of `call`; returns false so callers can write `if (!KELO_CHECK(...)) return {};`.
bool CheckFailed(std::string_view call, std::string_view message);

// Logs the exception being handled, with where it came from ("Exception in <where>: <what>").
// Cancellations end silently.
void ReportException(std::string_view where, std::string_view detail = {});

// Runs a callback at an engine-owned boundary: anything it throws is logged and the caller goes on.
// Returns false when it threw.
template <class F> bool GuardedCall(std::string_view where, F&& f, std::string_view detail = {}) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        ReportException(where, detail);
        return false;
    }
}

} // namespace engine

#define KELO_CHECK(cond, call, message) ((cond) || ::engine::CheckFailed((call), (message)))
