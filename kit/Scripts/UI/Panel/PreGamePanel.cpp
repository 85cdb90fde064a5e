/*
 * Keeps an optional tap-to-start control in step with the panel: bound once at start, shown by
 * each show and taken away by its own click. An unset control is skipped.
 */
#include "Scripts/UI/Panel/PreGamePanel.h"

#include "engine/core/Log.h"

void PreGamePanel::Initialize() {
    PanelBase::Initialize();
    if (engine::Button* button = tapToStart.Get()) {
        button->onClick.AddListener(this, &PreGamePanel::OnClick);
        button->gameObject().SetActive(true);
    }
}

engine::Task<> PreGamePanel::Show() {
    if (engine::Button* button = tapToStart.Get()) button->gameObject().SetActive(true);
    return PanelBase::Show();
}

void PreGamePanel::OnClick() {
    engine::Button* button = tapToStart.Get();
    if (!button) return;
    button->gameObject().SetActive(false);
    engine::Log::Info("Tap to Start Click");
}
