/*
 * Keeps a screen's shown and hidden flags and leaves the animation to its transition, or just
 * switches the object on or off without one. A hide goes on in HideSteps, which waits for the
 * transition, runs the queued actions and finally destroys a copy.
 */
#include "Assets/UI System/Scripts/Core/KUIObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {
void ReportMissingTransition(const KUIObject& screen, const char* what) {
    engine::Log::Error("KUIObject " + screen.name() + " has no transition; it is only " + what + ".");
}
} // namespace

bool KUIObject::IsAnimating() const {
    const KUITransition* t = transition.Get();
    return t && t->IsAnimating();
}

engine::Task<> KUIObject::Initialize(bool /*isFirstInitialize*/) {
    return engine::Task<>::CompletedTask();
}

engine::Task<> KUIObject::Show() {
    // The flags change before the animation starts, so they tell the latest request, not its
    // completion.
    _isShown = true;
    _isHidden = false;
    if (KUITransition* t = transition.Get()) return t->Show();
    ReportMissingTransition(*this, "activated");
    gameObject().SetActive(true);
    return engine::Task<>::CompletedTask();
}

engine::Task<> KUIObject::Hide() {
    _isShown = false;
    _isHidden = true;
    engine::Task<> transitionHide;
    if (KUITransition* t = transition.Get()) {
        transitionHide = t->Hide();
    } else {
        ReportMissingTransition(*this, "deactivated");
        gameObject().SetActive(false);
    }
    return HideSteps(engine::Ref<KUIObject>(this), std::move(transitionHide));
}

engine::Task<> KUIObject::HideSteps(engine::Ref<KUIObject> self, engine::Task<> transitionHide) {
    co_await transitionHide;
    // The object may have been destroyed during the wait, so this test must precede any use of
    // members.
    if (!self) throw engine::OperationCanceledException();
    // Actions added while these run are dropped with the rest: OnHidden is emptied after the run.
    const std::vector<std::function<void()>> actions = OnHidden;
    for (const auto& action : actions)
        if (action) action();
    OnHidden.clear();
    if (isInstantiated) engine::Destroy(&gameObject());
}

void KUIObject::OnValidate() {
    if (!transition) transition = GetComponent<KUITransition>();
}
