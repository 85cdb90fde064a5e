/*
 * Moves the camera rig between stage tables and times the stage change. At stage 0 the rig is put
 * on its table at once; for a later stage, OnNextStageSignal starts a routine that zooms and moves
 * while it calls LevelManager::CreateLevel and afterwards clears the table left behind.
 * LevelManager announces the next stage but leaves its building to this routine, so the delays
 * here also decide when play resumes.
 */
#include "Scripts/Managers/CameraManager.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

#include <string>

namespace {
// Phones see a wider board.
constexpr float kMobileWidening = 1.2f;
// Added to the orthographic size, so a larger value shows more of the board.
constexpr float kZoomOut = 1.0f;
// One leg of the zoom: out and back take 2 x 0.4 = 0.8 seconds, the same as the move.
constexpr float kZoomHalf = 0.4f;
constexpr float kMoveDuration = 0.8f;
constexpr double kBuildDelay = 0.2;
// Counted from the end of the build delay, so the second clear comes about 0.7 seconds after the
// signal.
constexpr double kSecondClearDelay = 0.5;
} // namespace

void CameraManager::Start() {
    _camera = engine::Camera::main();
    if (engine::Camera* cam = _camera.Get()) {
        // The widened size is kept as the base that the stage zoom starts from and returns to.
        _defaultSize =
            cam->orthographicSize() + (engine::Application::isMobilePlatform() ? kMobileWidening : 0.0f);
        cam->SetOrthographicSize(_defaultSize);
    }
    // LevelManager::Awake removes all listeners, so these must be added after it has run.
    KSignalBus::AddListener<OnNextStageSignal>(this, &CameraManager::StageChanged);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &CameraManager::LevelEnded);
    KSignalBus::AddListener<OnLevelInitSignal>(this, &CameraManager::LevelInit);
}

void CameraManager::OnDestroy() {
    KSignalBus::RemoveListener<OnNextStageSignal>(this, &CameraManager::StageChanged);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &CameraManager::LevelEnded);
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &CameraManager::LevelInit);
}

void CameraManager::LevelInit(const OnLevelInitSignal& signal) {
    // For later stages StageChangedRoutine is already moving the rig, and a jump here would cut
    // that move short.
    if (signal.StageIndex != 0) return;
    if (targets.empty() || !targets[0]) {
        engine::Log::Error("CameraManager: no target for stage 0");
        return;
    }
    // A restart can rebuild stage 0 while the rig still moves to the next table: that move would
    // carry it on to a table nobody plays, so it stops here.
    engine::Tweens::Kill(transform());
    transform().SetPosition(targets[0]->transform().position());
}

void CameraManager::StageChanged(const OnNextStageSignal& signal) {
    StageChangedRoutine(signal.StageIndex).Forget();
}

void CameraManager::LevelEnded(const OnLevelEndSignal& /*signal*/) {}

engine::Task<> CameraManager::StageChangedRoutine(int stageIndex) {
    const engine::Ref<CameraManager> self(this);
    const auto token = engine::GetCancellationTokenOnDestroy(*this);
    const engine::Ref<engine::Camera> cam = _camera;
    // The callback holds its own reference to the camera and tests it at each step, as the camera
    // may be gone before the zoom ends.
    engine::Tweens::Float(
        _defaultSize, _defaultSize + kZoomOut, kZoomHalf,
        [cam](float size) {
            if (engine::Camera* c = cam.Get()) c->SetOrthographicSize(size);
        },
        this)
        .SetLoops(2, engine::LoopType::Yoyo);
    if (stageIndex >= 0 && stageIndex < static_cast<int>(targets.size()) && targets[stageIndex])
        engine::Tweens::Move(transform(), targets[stageIndex]->transform().position(), kMoveDuration)
            .SetEase(engine::Ease::Linear);
    else
        engine::Log::Error("CameraManager: no target for stage " + std::to_string(stageIndex));

    co_await engine::Tasks::DelaySeconds(kBuildDelay, token);
    // The rig may have been destroyed during the wait, so members must not be touched before this
    // test.
    if (!self) co_return;
    if (LevelManager* level = LevelManager::Instance()) level->CreateLevel().Forget();

    co_await engine::Tasks::DelaySeconds(kSecondClearDelay, token);
    if (!self) co_return;
    LevelManager* level = LevelManager::Instance();
    // The stage is read after the wait instead of using stageIndex: if play has gone back to stage
    // 0 meanwhile, the result is -1 and no table is cleared.
    if (level && level->CurrentStage() - 1 >= 0)
        if (StageManager* stages = StageManager::Instance()) stages->ClearStage(level->CurrentStage() - 1);
}
