#pragma once
// The level label: "Level <shown number>/<stage>".
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

class LevelFrame : public engine::Component {
    KELO_TYPE(LevelFrame)

public:
    engine::Ref<engine::Text> levelText;

    void UpdateLevelText(const OnLevelInitSignal& signal);
    void NextStage(const OnNextStageSignal& signal);

protected:
    // Writes the stored level already (the level manager's stage when it is registered, else the
    // first), so the label's first drawn frame shows it.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowLevel(int stage);
};
