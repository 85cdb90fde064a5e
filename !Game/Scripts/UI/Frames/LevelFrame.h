/*
 * Both handlers share one text, and either may be called with an empty signal, because the
 * signal's fields are not read when the label is built.
 */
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
    void Start() override;
    void OnDestroy() override;
};
