/*
 * Collects the screens once at creation, then serves each open or hide request by a linear tag
 * search over that list. Screens whose object has since been destroyed read as null and are
 * skipped in every pass.
 */
#include "Scripts/Controllers/UI/UIController.h"

#include "Scripts/Static/Extensions/ListExtensions.h"
#include "engine/core/Log.h"

void UIController::Awake() {
    Kelo::ListExtensions::KeAddRange(_uiBases, gameObject().GetComponentsInChildren<UIBase>(true));
    CreateUIBase();
    // Comes after the whole initialise pass, so by the time one screen's ReAssign runs, Initialize
    // has been called on all the others too.
    ReAssign();
}

void UIController::CreateUIBase() {
    // Index and size are read afresh each round, so the loop holds even if a screen's Initialize
    // changes the list.
    for (size_t i = 0; i < _uiBases.size(); i++)
        if (UIBase* screen = _uiBases[i].Get()) screen->Initialize();
}

void UIController::ReAssign() {
    for (size_t i = 0; i < _uiBases.size(); i++)
        if (UIBase* screen = _uiBases[i].Get()) screen->ReAssign();
}

UIBase* UIController::Find(const std::string& tagName) const {
    for (const auto& entry : _uiBases)
        if (UIBase* screen = entry.Get(); screen && screen->Tag() == tagName) return screen;
    engine::Log::Error("KELO : There is no panel with tag: " + tagName);
    return nullptr;
}

// Not awaited by the caller: a failure is logged, a cancellation (the screen destroyed during
// its wait) ends it silently.
void UIController::Open(const std::string& tagName) {
    if (UIBase* screen = Find(tagName)) screen->Show().Forget();
}

void UIController::Hide(const std::string& tagName) {
    if (UIBase* screen = Find(tagName)) screen->Hide().Forget();
}
