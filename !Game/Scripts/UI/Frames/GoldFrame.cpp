/*
 * Keeps a coin label equal to the stored coins: the signal is only a prompt, and the amount is
 * read from the save each time.
 */
#include "Scripts/UI/Frames/GoldFrame.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Culture.h"

void GoldFrame::Awake() {
    UpdateGoldText(OnGoldChangedSignal{});
}

void GoldFrame::Start() {
    KSignalBus::AddListener<OnGoldChangedSignal>(this, &GoldFrame::UpdateGoldText);
    // Coins may have changed after Awake, before the label was listening.
    UpdateGoldText(OnGoldChangedSignal{});
}

void GoldFrame::OnDestroy() {
    KSignalBus::RemoveListener<OnGoldChangedSignal>(this, &GoldFrame::UpdateGoldText);
}

void GoldFrame::UpdateGoldText(const OnGoldChangedSignal& /*signal*/) {
    if (engine::Text* text = _goldText.Get())
        text->SetText(
            engine::Culture::FormatInt(SaveController::Money(), false, engine::Culture::Invariant()));
}
