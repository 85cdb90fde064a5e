#pragma once
// Keeps the local date and time at which the application was last active in the key-value store:
// at once and every 30 s while it runs, and when it loses focus or quits. The previous run's value
// is read once at start, so the time spent away can be told.
#include <chrono>
#include <string>
#include <string_view>

#include "Scripts/General/MonoSingleton.h"
#include "engine/tasks/Task.h"

class OfflineTime : public MonoSingleton<OfflineTime> {
    KELO_TYPE(OfflineTime)
public:
    static constexpr std::string_view TimeStampKey = "OfflineTime_TimeStamp";
    static constexpr int kUpdateMilliseconds = 30000;

    // The stored text, or the current local time as text when nothing is stored.
    static std::string TimeStamp();
    static void SetTimeStamp(std::string_view text);
    // The previous run's last active time as read at start (empty until read).
    static const std::string& OldTimeStamp();

    // Reads the stored time once per run.
    static void AssignOldTimeStamp();
    // Now minus the previous run's last active time; zero when that text does not read back.
    static std::chrono::seconds GetTimeAway();

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    static void WriteNow();
    static engine::Task<> Updater(engine::CancellationToken token);
};
