/*
 * Puts a fresh score on the label before the popup's show runs, so an old number is not seen
 * opening, and logs around the awaited hide.
 */
#include "Scripts/UI/Popup/ExamplePopup.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

void ExamplePopup::Initialize() {
    PopupBase::Initialize();
    engine::Log::Info("Welcome Back Popup is created");
}

engine::Task<> ExamplePopup::Show() {
    if (engine::Text* label = scoreText.Get()) label->SetText(std::to_string(engine::Random::Range(0, 1000)));
    co_await PopupBase::Show();
}

engine::Task<> ExamplePopup::Hide() {
    engine::Log::Info("Popup Hide Called");
    co_await PopupBase::Hide();
    engine::Log::Info("Popup Hidden");
}
