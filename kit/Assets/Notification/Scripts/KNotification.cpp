/*
 * Asks for notification permission at start, then swaps between scheduling reminders when focus is
 * lost and cancelling them when it returns.
 */
#include "Assets/Notification/Scripts/KNotification.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Notifications.h"

namespace Notify = engine::LocalNotifications;

bool KNotification::HasPermission() const {
    return Notify::HasPermission();
}

void KNotification::PermissionGranted(bool hasPermission, const std::string& message) {
    engine::Log::Info(hasPermission ? std::string("Permission Granted") : message);
}

void KNotification::Start() {
    Notify::Initialize();
    engine::Log::Info("init");
    if (HasPermission()) {
        engine::Log::Info("already has permission");
        return;
    }
    engine::Log::Info("no permission detected asking for permission");
    // The answer may come after this component is gone, so the callback holds a handle and checks
    // it instead of using `this`.
    engine::Ref<KNotification> self(this);
    Notify::RequestPermission([self](bool granted, const std::string& message) {
        if (KNotification* live = self.Get()) live->PermissionGranted(granted, message);
    });
}

void KNotification::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        Notify::CancelAll();
        return;
    }
    if (!HasPermission()) return;
    // Only missing texts are reported; surplus texts are ignored silently.
    if (desc.size() < title.size())
        engine::Log::Warning("KNotification: " + std::to_string(title.size()) + " titles but " +
                             std::to_string(desc.size()) + " texts; only the pairs are scheduled");
    // The smaller count keeps desc[i] in range: three titles with two texts schedule two
    // reminders.
    const size_t pairs = std::min(title.size(), desc.size());
    for (size_t i = 0; i < pairs; i++) {
        engine::LocalNotification n;
        n.title = title[i];
        n.text = desc[i];
        // Counted from this loss of focus; i + 1 keeps the first reminder from being due at once,
        // so i = 2 gives 72 hours.
        n.delay = std::chrono::hours(24) * static_cast<int>(i + 1);
        n.smallIcon = smallIcon;
        n.largeIcon = largeIcon;
        Notify::Schedule(n);
    }
}
