#include "_Scripts/Canvas/LevelFrameUi.h"

#include <string>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kInitStageDelay = 0.4f;
constexpr float kStepDuration = 0.1f;
constexpr float kSetSliderDuration = 1.0f;

void Show(const std::vector<engine::Ref<engine::SceneObject>>& list, size_t index, bool on) {
    if (index < list.size())
        if (engine::SceneObject* o = list[index].Get()) o->SetActive(on);
}
// Glides the bar to `to`; the tween belongs to the slider, so it dies with it and its setter never
// sees a freed bar (a bare pointer keeps the setter in std::function's own room).
void TweenSlider(engine::Slider& s, float to, float duration) {
    engine::Tweens::Float(
        s.value(), to, duration, [bar = &s](float v) { bar->SetValue(v); }, &s);
}
} // namespace

void LevelFrameUi::Awake() {
    MonoSingleton<LevelFrameUi>::Awake();
    BindInvokable("InitStage", [this] { InitStage(); });
    // The stored level's number and stage points are shown from the first drawn frame on; the bar
    // is set up by InitStage as before.
    ShowLevelNumber();
    ShowStagePoints(StoredLevel());
}

void LevelFrameUi::Start() {
    ShowLevelNumber();
    KSignalBus::AddListener<OnLevelInitSignal>(this, &LevelFrameUi::LevelInit);
    Invoke("InitStage", kInitStageDelay);
}

void LevelFrameUi::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &LevelFrameUi::LevelInit);
}

void LevelFrameUi::ShowLevelNumber() {
    if (engine::Text* text = levelText.Get()) text->SetText(std::to_string(SaveController::LevelTotal()));
}

const LevelData* LevelFrameUi::StoredLevel() const {
    LevelParams* params = levelParams.Get();
    if (!params) return nullptr;
    const int index = SaveController::Level();
    if (index < 0 || index >= static_cast<int>(params->levels.size())) return nullptr;
    return &params->levels[static_cast<size_t>(index)];
}

void LevelFrameUi::ShowStagePoints(const LevelData* level) {
    const size_t stages = level ? level->stages.size() : 0;
    for (size_t i = 0; i < stagePoints.size(); i++)
        Show(stagePoints, i, i < stages);
    for (size_t i = 0; i < yellowBars.size(); i++)
        Show(yellowBars, i, false);
    for (size_t i = 0; i < activeStagePoints.size(); i++)
        Show(activeStagePoints, i, false);
}

void LevelFrameUi::InitStage() {
    maksCount = 0;
    t = 0;
    const LevelData* level = StoredLevel();
    ShowStagePoints(level);
    if (level && !level->stages.empty())
        for (const BucketLineData& line : level->stages.front().bottleLines)
            for (const BucketObjectData& bucket : line.Datas)
                maksCount += static_cast<int>(bucket.Colors.size());
    AddMaksCount();
    stageSet_ = true;
}

void LevelFrameUi::LevelInit(const OnLevelInitSignal& signal) {
    // Stage 0 built again after the bar was set up: a restart of the level, which starts the bar from
    // 0 as a new level does. The first build of the level is left to InitStage.
    if (signal.StageIndex != 0 || !stageSet_) return;
    InitStage();
    SetMaxSlider(maksCount);
}

void LevelFrameUi::AddMaksCount() {
    if (engine::Slider* s = slider.Get()) s->SetMaxValue(static_cast<float>(maksCount));
}

void LevelFrameUi::AddSlider() {
    // Counted even without a slider. The tween starts from the value shown now, so a step taken
    // during a glide goes on from there.
    t++;
    engine::Slider* s = slider.Get();
    if (!s) return;
    TweenSlider(*s, static_cast<float>(t), kStepDuration);
}

void LevelFrameUi::NextStage(const OnNextStageSignal& /*signal*/) {
    currentStage++;
    maksCount = 0;
    t = 0;
    if (currentStage <= 0) return;
    // Points are lit up to the new stage and bars one fewer: the first call from 0 lights point 0
    // and no bar, the second lights points 0 and 1 and bar 0.
    for (int i = 0; i <= currentStage - 1; i++)
        Show(activeStagePoints, static_cast<size_t>(i), true);
    for (int i = 0; i <= currentStage - 2; i++)
        Show(yellowBars, static_cast<size_t>(i), true);
}

void LevelFrameUi::SetSlider(int /*currentCount*/) {
    // Progress is counted by calls and the argument is not read: the third call after a reset
    // glides to 3.
    t++;
    engine::Slider* s = slider.Get();
    if (!s) return;
    TweenSlider(*s, static_cast<float>(t), kSetSliderDuration);
}

void LevelFrameUi::SetMaxSlider(int totalCount) {
    t = 0;
    engine::Slider* s = slider.Get();
    if (!s) return;
    s->SetMaxValue(static_cast<float>(totalCount));
    TweenSlider(*s, 0.0f, kStepDuration);
}
