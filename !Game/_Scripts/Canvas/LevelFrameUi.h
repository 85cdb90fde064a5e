#pragma once
// The level number, one point per stage of the level and the bar of leaves handed over.
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

class LevelFrameUi : public MonoSingleton<LevelFrameUi> {
    KELO_TYPE(LevelFrameUi)

public:
    engine::Ref<LevelParams> levelParams;
    std::vector<engine::Ref<engine::SceneObject>> stagePoints;
    std::vector<engine::Ref<engine::SceneObject>> activeStagePoints;
    std::vector<engine::Ref<engine::SceneObject>> yellowBars;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Slider> slider;
    // Colours counted by InitStage, back to 0 in NextStage; AddMaksCount turns it into the
    // slider's maximum.
    int maksCount = 0;
    // The slider's target value, one higher per step.
    int t = 0;
    // Raised by NextStage; InitStage leaves it as it is.
    int currentStage = 0;

    void AddSlider();
    void InitStage();
    void AddMaksCount();
    void NextStage(const OnNextStageSignal& signal = {});
    void SetSlider(int currentCount);
    void SetMaxSlider(int totalCount);
    // OnLevelInitSignal listener: a restart (stage 0 built again once the bar is set up) empties the
    // bar and sets it up for stage 0 again.
    void LevelInit(const OnLevelInitSignal& signal);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowLevelNumber();
    // The level the stored index names, or nullptr when the index lies outside the level asset.
    const LevelData* StoredLevel() const;
    void ShowStagePoints(const LevelData* level);

    bool stageSet_ = false;
};
