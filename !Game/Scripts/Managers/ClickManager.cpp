/*
 * Turns a mouse press and release into one Click on a box or on the slot buyer. Update lets
 * FindClick store the piece under the pointer on press; on release ProcessClick casts the ray
 * again and clicks only if it meets the same piece. Taps need both this class's own flag, driven
 * by the level signals, and LevelManager::IsPlaying.
 */
#include "Scripts/Managers/ClickManager.h"

#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Static/KHelper.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

void ClickManager::Start() {
    _canClick = false;
    KSignalBus::AddListener<OnLevelInitSignal>(this, &ClickManager::CreateLevel);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &ClickManager::LevelEnd);
}

void ClickManager::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &ClickManager::CreateLevel);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &ClickManager::LevelEnd);
}

void ClickManager::CreateLevel(const OnLevelInitSignal& /*signal*/) {
    _canClick = true;
}

void ClickManager::LevelEnd(const OnLevelEndSignal& /*signal*/) {
    _canClick = false;
}

// A lost level fires OnLevelEndSignal, which clears the flag, and LevelManager::PlayOn sets only
// its own flags, so a resumed board needs this call too.
void ClickManager::PlayOn() {
    _canClick = true;
}

void ClickManager::Update() {
    // Between two stages no OnLevelEndSignal is fired and _canClick stays true; there the
    // IsPlaying test is what holds taps back.
    if (!_canClick || !LevelManager::IsPlaying()) return;
    if (engine::Input::GetMouseButtonDown(0))
        FindClick();
    else if (engine::Input::GetMouseButtonUp(0))
        ProcessClick();
}

void ClickManager::FindClick() {
    // Both are cleared first, so a ray that meets nothing leaves no old target to match on
    // release.
    _containerObject = nullptr;
    _connectorObject = nullptr;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::mousePosition()), &hit)) return;
    engine::SceneObject* obj = hit.gameObject();
    if (!obj) return;
    if (auto* box = obj->GetComponent<ContainerObject>())
        _containerObject = box;
    else if (auto* buyer = obj->GetComponent<ConnectorBuyer>())
        _connectorObject = buyer;
}

void ClickManager::ProcessClick() {
    if (_containerObject) {
        // Copied because FindClick overwrites the member with whatever lies under the pointer now.
        const engine::Ref<ContainerObject> pressed = _containerObject;
        FindClick();
        if (_containerObject == pressed && !KHelper::IsOverUI()) pressed->Click();
        _containerObject = nullptr;
    } else if (_connectorObject) {
        const engine::Ref<ConnectorBuyer> pressed = _connectorObject;
        FindClick();
        if (_connectorObject == pressed && !KHelper::IsOverUI()) pressed->Click();
        _connectorObject = nullptr;
    }
}

void ClickManager::OnApplicationFocus(bool /*hasFocus*/) {
    // A box pressed before the focus changed is forgotten, so a later release does not click it.
    _containerObject = nullptr;
}

void ClickManager::OnApplicationPause(bool /*paused*/) {
    _containerObject = nullptr;
}
