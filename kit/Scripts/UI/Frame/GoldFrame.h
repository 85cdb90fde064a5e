#pragma once
// The kit's coin label: shows the stored coins and counts up (or down) to a new count that the
// older event bus's "Gold" event brings.
#include "Scripts/General/EventSystem/EventBus.h"
#include "Scripts/UI/Internal/FrameBase.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Graphic.h"

namespace Kelo {

class GoldFrame : public FrameBase {
    KELO_TYPE(GoldFrame)
public:
    // Set in the scene.
    engine::Ref<engine::Text> goldText;
    // Seconds of scaled game time a count takes.
    float animationDuration = 1;

    // Shows the stored coins and starts listening to "Gold".
    void Initialize() override;
    // Shows the stored coins again.
    void ReAssign() override;
    // The payload's first value is the new coin count (an int); anything else is logged and
    // ignored. Starts the count without waiting for it.
    void OnGoldChanged(const EventBus::Payload& payload);

    int currentGold() const { return _currentGold; }

protected:
    void OnDestroy() override;

private:
    // Once a frame until the count has run its length or a newer count replaced it.
    static engine::Task<> CountTo(engine::Ref<GoldFrame> frame, int target);
    void ShowStored();
    void Write();

    int _currentGold = 0;
    int _targetGold = 0;
    bool _created = false;
};

} // namespace Kelo
