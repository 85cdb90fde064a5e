#pragma once
// A second coin label that follows coin changes through the bus.
#include "Scripts/Signals/Data Signals/OnGoldChangedSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

class GoldFrame : public engine::Component {
    KELO_TYPE(GoldFrame)

public:
    engine::Ref<engine::Text> _goldText;

    void UpdateGoldText(const OnGoldChangedSignal& signal);

protected:
    // Writes the stored coins already, so the label's first drawn frame shows them.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
