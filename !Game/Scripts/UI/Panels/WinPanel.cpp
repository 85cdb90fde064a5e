/*
 * Pays the reward as soon as the win is signalled, not on Continue, so the coins do not depend on
 * the player pressing it. GameEnd arms the continue control again and shows the panel; Continue
 * then works once.
 */
#include "Scripts/UI/Panels/WinPanel.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Static/KeloHaptic.h"
#include "Scripts/Static/SceneLoader.h"
#include "engine/core/Runtime.h"

engine::Task<> WinPanel::Initialize(bool isFirstInitialize) {
    if (isFirstInitialize) KSignalBus::AddListener<OnLevelEndSignal>(this, &WinPanel::GameEnd);
    return engine::Task<>::CompletedTask();
}

void WinPanel::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &WinPanel::GameEnd);
}

void WinPanel::GameEnd(const OnLevelEndSignal& signal) {
    // The same signal reports losses, which must neither pay nor show this panel.
    if (!signal.IsWin) return;
    if (engine::SceneObject* confetti = confetiParticle.Get()) confetti->SetActive(true);
    if (CoinManager* coins = CoinManager::Instance()) coins->AddCoin(kReward);
    _clicked = false;
    Show().Forget();
}

void WinPanel::Continue() {
    if (_clicked) return;
    // Set before the reload is requested, so a second tap does not request another.
    _clicked = true;
    if (engine::SceneObject* confetti = confetiParticle.Get()) confetti->SetActive(false);
    gameObject().SetActive(false);
    engine::Runtime::Current().LoadScene(SceneLoader::kGameScene);
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    KeloHaptic::Selection();
}
