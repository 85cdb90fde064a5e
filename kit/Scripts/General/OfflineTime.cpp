/*
 * Measures the time since the previous session. The stored time is overwritten again and again
 * while the program runs, so the old value is first copied into the runtime's state, and
 * GetTimeAway compares that copy with the present. Each path that writes the current time calls
 * AssignOldTimeStamp beforehand.
 */
#include "Scripts/General/OfflineTime.h"

#include "engine/core/Culture.h"
#include "engine/store/Prefs.h"
#include "engine/tasks/Cancellation.h"

namespace {

struct OfflineTimeState {
    std::string timeStamp;
};

std::string& Stamp() {
    return engine::RuntimeState<OfflineTimeState>().timeStamp;
}

std::string NowText() {
    return engine::Culture::FormatDateTime(engine::DateTime::Now());
}

} // namespace

std::string OfflineTime::TimeStamp() {
    // With nothing stored yet the present stands in, so a first run counts about zero seconds
    // away.
    if (!engine::Prefs::HasKey(TimeStampKey)) return NowText();
    return engine::Prefs::GetString(TimeStampKey);
}

void OfflineTime::SetTimeStamp(std::string_view text) {
    engine::Prefs::SetString(TimeStampKey, text);
}

const std::string& OfflineTime::OldTimeStamp() {
    return Stamp();
}

void OfflineTime::AssignOldTimeStamp() {
    // Copies only while empty, so later calls cannot replace the old time with one written in this
    // session.
    if (Stamp().empty()) Stamp() = TimeStamp();
}

// Last write at 10:00, asked at 10:07: 420 seconds. The result keeps growing during the session,
// because the end point is the moment of the call.
std::chrono::seconds OfflineTime::GetTimeAway() {
    AssignOldTimeStamp();
    const auto then = engine::Culture::ParseDateTime(Stamp());
    if (!then) {
        engine::Log::Warning("OfflineTime: the stored time does not read as a date and time; no time away");
        return std::chrono::seconds(0);
    }
    return std::chrono::seconds(engine::DateTime::Now().TotalSeconds() - then->TotalSeconds());
}

void OfflineTime::WriteNow() {
    SetTimeStamp(NowText());
}

void OfflineTime::Start() {
    // Only the instance the lookup returns may clear the copy and run the writing loop.
    if (Instance() != this) return;
    Stamp().clear();
    engine::DontDestroyOnLoad(&gameObject());
    Updater(engine::GetCancellationTokenOnDestroy(*this)).Forget();
}

engine::Task<> OfflineTime::Updater(engine::CancellationToken token) {
    AssignOldTimeStamp();
    while (true) {
        WriteNow();
        co_await engine::Tasks::Delay(kUpdateMilliseconds, token);
    }
}

void OfflineTime::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    // Must precede the write, or the previous session's time would be lost if nothing had copied
    // it yet.
    AssignOldTimeStamp();
    WriteNow();
}

void OfflineTime::OnApplicationQuit() {
    AssignOldTimeStamp();
    WriteNow();
}
