#pragma once
// The camera rig: widens the view on phones, stands on the first table at stage 0, and drives the
// stage change (zoom out and back, move to the next table, build the next stage on the way).
#include <vector>

#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/tasks/Task.h"

class CameraManager : public engine::Component {
    KELO_TYPE(CameraManager)

public:
    // Entry i: the rig's place for stage i's table.
    std::vector<engine::Ref<engine::SceneObject>> targets;

    void LevelInit(const OnLevelInitSignal& signal);
    void StageChanged(const OnNextStageSignal& signal);
    void LevelEnded(const OnLevelEndSignal& signal);

    float DefaultSize() const { return _defaultSize; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<> StageChangedRoutine(int stageIndex);

    engine::Ref<engine::Camera> _camera;
    float _defaultSize = 0;
};
