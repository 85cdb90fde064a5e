#pragma once
// Turns taps into clicks on boxes and on the slot buyer: press and release on the same piece, not
// over the interface.
#include "Scripts/General/MonoSingleton.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"

class ConnectorBuyer;
class ContainerObject;

class ClickManager : public MonoSingleton<ClickManager> {
    KELO_TYPE(ClickManager)

public:
    void CreateLevel(const OnLevelInitSignal& signal);
    void LevelEnd(const OnLevelEndSignal& signal);
    void PlayOn();
    void FindClick();
    void ProcessClick();
    bool CanClickNow() const { return _canClick; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Ref<ContainerObject> _containerObject;
    engine::Ref<ConnectorBuyer> _connectorObject;
    bool _canClick = false;
};
