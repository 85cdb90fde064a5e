#pragma once
// Reminder notifications while the application is in the background: one per title, a day apart
// (24 h, 48 h, ...), scheduled afresh at every loss of focus and all cancelled when focus returns.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

class KNotification : public engine::Component {
    KELO_TYPE(KNotification)
public:
    // Entry i of desc is the text of title i.
    std::vector<std::string> title = {"Your puzzles miss you", "A fresh stage is waiting",
                                      "Come back for a quick game"};
    std::vector<std::string> desc = {"Pop in for a round and sort a few buckets.",
                                     "The next board is ready whenever you are.",
                                     "A few taps are all it takes to clear a stage."};
    std::string smallIcon = "icon_0";
    std::string largeIcon = "icon_1";

    bool HasPermission() const;
    // The permission request's answer.
    void PermissionGranted(bool hasPermission, const std::string& message);

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
};
