#include "Assets/UI System/Scripts/Core/KUITransition.h"

#include "engine/core/Log.h"
#include "engine/ui/UiTweens.h"

engine::Task<> KUITransition::Show() {
    return Animate(true);
}

engine::Task<> KUITransition::Hide() {
    return Animate(false);
}

engine::CanvasGroup& KUITransition::FadeGroup() {
    if (engine::CanvasGroup* group = _canvasGroup.Get()) return *group;
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject().AddComponent<engine::CanvasGroup>();
    _canvasGroup = group;
    return *group;
}

engine::Task<> KUITransition::Animate(bool show) {
    const engine::Ref<KUITransition> self(this);
    _isAnimating = true;
    // A hide does not activate the object first.
    if (show && useSetActive) gameObject().SetActive(true);
    switch (animationType) {
    case KUIAnimationType::Animation:
        if (engine::Animation* clips = animationComponent.Get()) {
            clips->SetClip(show ? showAnimation : hideAnimation);
            clips->Play();
        } else {
            engine::Log::Error("KUITransition on " + name() + " has no animation component.");
        }
        // The set duration, whatever the clip's length.
        co_await engine::Tasks::DelaySeconds(show ? animationComponentShowDuration
                                                  : animationComponentHideDuration);
        break;
    case KUIAnimationType::Animator:
        if (engine::Animator* machine = animator.Get())
            machine->SetTrigger(show ? showTrigger : hideTrigger);
        else
            engine::Log::Error("KUITransition on " + name() + " has no animator.");
        co_await engine::Tasks::DelaySeconds(show ? animatorShowDuration : animatorHideDuration);
        break;
    case KUIAnimationType::Fade: {
        engine::CanvasGroup& group = FadeGroup();
        // A show always starts from invisible, also on a screen that is fully shown; a hide fades
        // from wherever the alpha is.
        if (show) group.SetAlpha(0);
        co_await engine::Tweens::Fade(group, show ? 1.0f : 0.0f, fadeDuration).SetEase(kFadeEase);
        break;
    }
    default:
        break;
    }
    // The tween dies with the object, and a timed wait outlives it: either way, stop here.
    if (!self) throw engine::OperationCanceledException();
    if (!show && useSetActive) gameObject().SetActive(false);
    _isAnimating = false;
}
