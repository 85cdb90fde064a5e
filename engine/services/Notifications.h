#pragma once
// The local-notifications stand-in. Permission is a setting of the stand-in (not granted at
// start; a request grants it unless a test says otherwise). Scheduled notifications stay pending
// until cancelled or until their delay has passed on the real-time clock.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/Events.h"

namespace engine {

struct LocalNotification {
    std::string title;
    std::string text;
    std::chrono::duration<double> delay{0};
    std::string smallIcon;
    std::string largeIcon;
    std::string customData;
};

struct ScheduledNotification {
    int id;
    LocalNotification notification;
    double fireAt; // real time since start, seconds
};

struct NotificationCall {
    enum class Kind { Initialize, HasPermission, RequestPermission, Schedule, CancelAll };
    Kind kind = Kind::Initialize;
    bool answer = false;            // HasPermission: the answer; RequestPermission: granted
    int id = 0;                     // Schedule: the id given, 0 when refused for want of permission
    LocalNotification notification; // Schedule: what was asked
    int frame = 0;
    double time = 0;
};

namespace LocalNotifications {
void Initialize();
bool initialized();
bool HasPermission();
// Asks the user; `onDone` gets (granted, message) at once.
void RequestPermission(std::function<void(bool granted, const std::string& message)> onDone);
// Schedules one notification and returns its id; without permission nothing is scheduled (0).
int Schedule(const LocalNotification& notification);
void CancelAll();
// The notifications still waiting, in the order scheduled.
std::vector<ScheduledNotification> Pending();

// --- the stand-in's settings
void SetPermissionGranted(bool granted);
// What the next permission requests answer.
void SetRequestAnswer(bool grant, std::string message);

// The last calls of this runtime (up to Events::kRecordCapacity), oldest first.
const Events::Ring<NotificationCall>& Calls();
void ClearRecord();
} // namespace LocalNotifications

} // namespace engine
