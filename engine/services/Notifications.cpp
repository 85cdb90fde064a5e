/*
 * Answers notification calls from state kept per runtime: the permission, the pending list, the
 * last id and a record of calls. Scheduling needs permission, which a request or a setting grants
 * or withdraws. Acting and asking calls are recorded and written as events; Pending and the
 * settings are not. No delivery happens here: a due notification just leaves the list at the next
 * Pending.
 */
#include "engine/services/Notifications.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Events.h"

namespace engine {
namespace {

struct NotificationsState {
    bool initialized = false;
    bool granted = false;
    bool requestGrants = true;
    std::string requestMessage;
    std::vector<ScheduledNotification> scheduled;
    Events::Recorder<NotificationCall> calls;
    int nextId = 0;
};

NotificationsState& S() {
    return RuntimeState<NotificationsState>();
}

double Now() {
    return Events::Now().realtime;
}

// The entry is already in the record when callers fill in its answer, id or notification through
// the returned reference.
NotificationCall& Record(NotificationCall::Kind kind) {
    NotificationCall c;
    c.kind = kind;
    return S().calls.Record(std::move(c));
}

// Delivered notifications leave the pending list.
void DropDelivered(NotificationsState& s) {
    const double now = Now();
    // The bound is inclusive: a delay of 5 scheduled at 10 s gives fireAt 15, kept at 14.9 and
    // dropped at 15.
    std::erase_if(s.scheduled, [&](const ScheduledNotification& n) { return n.fireAt <= now; });
}

} // namespace

namespace LocalNotifications {

void Initialize() {
    S().initialized = true;
    Record(NotificationCall::Kind::Initialize);
    Events::Write("notifications", "initialize");
}

bool initialized() {
    return S().initialized;
}

bool HasPermission() {
    const bool granted = S().granted;
    Record(NotificationCall::Kind::HasPermission).answer = granted;
    if (Events::IsOpen()) Events::Write("notifications", "has_permission", {{"answer", granted}});
    return granted;
}

void RequestPermission(std::function<void(bool, const std::string&)> onDone) {
    NotificationsState& s = S();
    // Overwrites the earlier state, so a request set to refuse also withdraws a permission already
    // granted.
    s.granted = s.requestGrants;
    const bool granted = s.granted;
    const std::string message = s.requestMessage;
    Record(NotificationCall::Kind::RequestPermission).answer = granted;
    if (Events::IsOpen())
        Events::Write("notifications", "request_permission", {{"granted", granted}, {"message", message}});
    // Runs last and on local copies, so calls made inside the callback are recorded after this
    // one.
    if (onDone) onDone(granted, message);
}

int Schedule(const LocalNotification& n) {
    NotificationsState& s = S();
    // Ids start at 1 and a refusal uses up no number: granted, refused, granted gives 1, 0, 2.
    const int id = s.granted ? ++s.nextId : 0;
    if (id) s.scheduled.push_back({id, n, Now() + n.delay.count()});
    NotificationCall& call = Record(NotificationCall::Kind::Schedule);
    call.id = id;
    call.notification = n;
    if (Events::IsOpen())
        Events::Write("notifications", "schedule",
                      {{"id", id},
                       {"title", n.title},
                       {"text", n.text},
                       {"delay", n.delay.count()},
                       {"small_icon", n.smallIcon},
                       {"large_icon", n.largeIcon},
                       {"custom_data", n.customData}});
    if (!id) Log::Warning("Notification \"" + n.title + "\" not scheduled: no permission.");
    return id;
}

void CancelAll() {
    S().scheduled.clear();
    Record(NotificationCall::Kind::CancelAll);
    Events::Write("notifications", "cancel_all");
}

std::vector<ScheduledNotification> Pending() {
    NotificationsState& s = S();
    DropDelivered(s);
    return s.scheduled;
}

void SetPermissionGranted(bool granted) {
    // Withdrawing permission leaves pending notifications in place; only later Schedule calls are
    // refused.
    S().granted = granted;
}

void SetRequestAnswer(bool grant, std::string message) {
    S().requestGrants = grant;
    S().requestMessage = std::move(message);
}

const Events::Ring<NotificationCall>& Calls() {
    return S().calls.calls();
}

void ClearRecord() {
    S().calls.Clear();
}

} // namespace LocalNotifications
} // namespace engine
