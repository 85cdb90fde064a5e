/*
 * Shows the pool in use: Start fills it, then Update checks the key and draws the hint every
 * frame.
 */
#include "Assets/Kelo Pool/Demo/KeloPoolDemo.h"

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

// The application is always playing here: there is no editor mode in which the step would run
// without it.
void KeloPoolDemo::Start() {
    // Filling the pool here means the first key press finds stock instead of making all the copies
    // at once.
    PoolManagerExtensions::CreatePool(particlePoolObject.Get(), kPoolSize);
}

void KeloPoolDemo::Update() {
    if (engine::Input::GetKeyDown("r")) GetObject();
    OnGUI();
}

void KeloPoolDemo::GetObject() {
    const ParticlePoolObject* templ = particlePoolObject.Get();
    if (!templ) return;
    if (engine::SceneObject* up = PoolManagerExtensions::GetObject(templ, kPoolSize)) {
        // Activating the copy runs its OnEnable, which starts the effect.
        up->SetActive(true);
        up->transform().SetPosition(engine::Vector3::zero());
        up->transform().SetRotation(engine::Quaternion::LookRotation({0, 1, 0}));
    }
    // The typed take is also null when the copy has no ParticlePoolObject. The pose is set first,
    // so a stock copy starts its effect already in place.
    if (auto* down = PoolManagerExtensions::GetObject<ParticlePoolObject>(templ, kPoolSize)) {
        down->transform().SetPosition(engine::Vector3::zero());
        down->transform().SetRotation(engine::Quaternion::LookRotation({0, -1, 0}));
        down->gameObject().SetActive(true);
    }
}

void KeloPoolDemo::OnGUI() {
    engine::GUIStyle style;
    style.fontSize = 34;
    style.textColor = {1, 0.92156863f, 0.015686275f, 1};
    style.alignment = engine::TextAnchor::MiddleCenter;
    // Centres the 600-wide label: a 1920-wide screen gives 960 - 300 = 660.
    const float x = static_cast<float>(engine::Input::screenWidth() / 2) - 300;
    const float y = static_cast<float>(engine::Input::screenHeight()) * 0.25f;
    engine::GUI::Label({x, y, 600, 50}, kHint, style);
    engine::GUILayout::Label(".", 300, 50);
}
