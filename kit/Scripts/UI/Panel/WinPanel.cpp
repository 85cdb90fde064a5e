/*
 * Runs the continue click as a chain that nothing awaits, guarded by a flag that each show clears,
 * so one show starts at most one chain.
 */
#include "Scripts/UI/Panel/WinPanel.h"

#include "Scripts/Controllers/UI/UIController.h"
#include "Scripts/Static/SceneLoader.h"
#include "engine/core/Log.h"

namespace Kelo {

void WinPanel::Initialize() {
    PanelBase::Initialize();
    engine::Log::Info("Win Panel is Created");
}

engine::Task<> WinPanel::Show() {
    _clicked = false;
    co_await PanelBase::Show();
}

engine::Task<> WinPanel::Hide() {
    co_await PanelBase::Hide();
}

void WinPanel::OnContinueButtonClick() {
    if (!isAnimationEnded || _clicked) return;
    // Set before the chain starts, so a second click is refused even before the hide begins.
    _clicked = true;
    Continue(engine::Ref<WinPanel>(this)).Forget();
}

// Holds a handle: the panel is gone once the scene has reloaded.
engine::Task<> WinPanel::Continue(engine::Ref<WinPanel> panel) {
    co_await panel->Hide();
    co_await SceneLoader::LoadScene();
    // Looked up after the load, not before, so the controller is the one present then.
    if (UIController* controller = MonoSingleton<UIController>::Instance()) {
        controller->Open("PreGame");
        controller->Open("InGame");
    }
}

} // namespace Kelo
