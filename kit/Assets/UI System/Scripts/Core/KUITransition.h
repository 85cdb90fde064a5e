#pragma once
// The show and hide animation of a screen: a clip on an animation component, a trigger on an
// animator, or a fade of a canvas group (the default). It sits on the screen's own scene object.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Animation.h"
#include "engine/tasks/Task.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"

enum class KUIAnimationType : int { Animation = 0, Animator = 1, Fade = 2 };

class KUITransition : public engine::Component {
    KELO_TYPE(KUITransition)
public:
    // The fades use the tween library's default ease, OutQuad: the screen comes up quickly and
    // settles softly, and a hide drops away fast at first.
    static constexpr engine::Ease kFadeEase = engine::kDefaultEase;

    // True while a show or a hide runs (of two overlapping ones, the first to end clears it).
    bool IsAnimating() const { return _isAnimating; }

    // Set in the scene.
    KUIAnimationType animationType = KUIAnimationType::Fade;

    engine::Ref<engine::Animation> animationComponent;
    engine::AnimationClipPtr showAnimation;
    engine::AnimationClipPtr hideAnimation;
    float animationComponentShowDuration = 1;
    float animationComponentHideDuration = 1;

    engine::Ref<engine::Animator> animator;
    std::string showTrigger;
    std::string hideTrigger;
    float animatorShowDuration = 1;
    float animatorHideDuration = 1;

    float fadeDuration = 1;

    // A show activates the object before it animates; a hide deactivates it after.
    bool useSetActive = true;

    // Each waits out its animation on scaled game time. The waits are not cancelled by another
    // show or hide; if the object is destroyed meanwhile, the task ends with a cancellation and
    // touches nothing more.
    virtual engine::Task<> Show();
    virtual engine::Task<> Hide();

    // The canvas group the fades drive (null before the first fade).
    engine::CanvasGroup* canvasGroup() const { return _canvasGroup.Get(); }

private:
    // The group already on the object, or one added to it; kept from the first fade on.
    engine::CanvasGroup& FadeGroup();
    engine::Task<> Animate(bool show);

    bool _isAnimating = false;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
};
