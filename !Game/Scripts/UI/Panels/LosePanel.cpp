/*
 * Takes a lost level from the end signal to one of two ways on. A loss re-arms the panel, picks
 * the play-on control by the stored coins and shows the panel after a delay. A paid play-on locks
 * itself, takes the coins and later hands control to the rule engine, while continue reloads the
 * game scene.
 */
#include "Scripts/UI/Panels/LosePanel.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Static/KeloHaptic.h"
#include "Scripts/Static/SDKEventHandler.h"
#include "Scripts/Static/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Cancellation.h"
#include "engine/ui/Widgets.h"

engine::Task<> LosePanel::Initialize(bool isFirstInitialize) {
    // Later initialisations must not subscribe again, or one loss could be handled twice.
    if (isFirstInitialize) KSignalBus::AddListener<OnLevelEndSignal>(this, &LosePanel::GameEnd);
    return engine::Task<>::CompletedTask();
}

void LosePanel::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &LosePanel::GameEnd);
}

void LosePanel::GameEnd(const OnLevelEndSignal& signal) {
    if (signal.IsWin) return;
    _clicked = false;
    _playedOn = false;
    // Undoes the lock that a play-on taken in an earlier opening left on the control.
    SetGreenInteractable(true);
    Show().Forget();
}

engine::Task<> LosePanel::Show() {
    // Decided before the delay, so coins that change while it runs do not swap the controls. With
    // a price of 100, 100 coins give green and 99 give gray.
    const bool affordable = SaveController::Money() >= price;
    if (engine::SceneObject* gray = grayButton.Get()) gray->SetActive(!affordable);
    if (engine::SceneObject* green = greenButton.Get()) green->SetActive(affordable);
    return DelayedShow(engine::Ref<LosePanel>(this));
}

engine::Task<> LosePanel::DelayedShow(engine::Ref<LosePanel> self) {
    co_await engine::Tasks::DelaySeconds(kShowDelay, engine::GetCancellationTokenOnDestroy(*this));
    // The panel may have gone during the wait, so it is checked before the base show touches it.
    if (!self) co_return;
    co_await KUIObject::Show();
}

engine::Task<> LosePanel::Hide() {
    return KUIObject::Hide();
}

void LosePanel::SetGreenInteractable(bool on) const {
    if (engine::SceneObject* green = greenButton.Get())
        // Walked in place rather than collected: this runs in the frame that ends the level.
        for (const auto& c : green->components())
            if (auto* control = dynamic_cast<engine::Selectable*>(c.get())) control->SetInteractable(on);
}

void LosePanel::PlayOn() {
    // A second tap while the panel fades out would pay again and resume twice.
    if (_playedOn) return;
    if (SaveController::Money() < price) {
        KeloHaptic::ButtonClickFail();
        return;
    }
    // Set before the payment, so a repeated call returns at the top without charging again.
    _playedOn = true;
    SetGreenInteractable(false);
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    if (CoinManager* coins = CoinManager::Instance()) coins->AddCoin(-price);
    // Bound here: the panel stands inactive until shown, so it has had no at-creation step yet.
    if (!FindInvokable("PlayOnTrigger")) BindInvokable("PlayOnTrigger", [this] { PlayOnTrigger(); });
    Invoke("PlayOnTrigger", kPlayOnDelay);
}

void LosePanel::PlayOnTrigger() {
    if (TaskManager* rules = TaskManager::Instance()) rules->PlayOnTest();
}

void LosePanel::HidePanel() {
    Hide().Forget();
}

void LosePanel::Continue() {
    // Separate from the play-on's flag; GameEnd clears both for the next loss.
    if (_clicked) return;
    _clicked = true;
    engine::Runtime::Current().LoadScene(SceneLoader::kGameScene);
    SDKEventHandler::Restart(SaveController::Level());
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    KeloHaptic::Selection();
}
