#pragma once
// What panels and popups share: an optional clip played on show and on hide, a set wait for it,
// and the deactivation at the end of a hide.
#include "Scripts/UI/Internal/UIBase.h"
#include "engine/render/Animation.h"
#include "engine/tasks/Cancellation.h"

class ClipScreenBase : public UIBase {
    KELO_TYPE(ClipScreenBase)
public:
    // Set in the scene; without an animation component nothing is played or waited for.
    engine::Ref<engine::Animation> animationComponent;
    engine::AnimationClipPtr showAnimation;
    engine::AnimationClipPtr hideAnimation;
    // Seconds of scaled game time a show or a hide waits after starting its clip.
    float showDuration = 1;
    float hideDuration = 1;
    bool deActivateObjectWhenHide = true;
    bool deActiveObjectOnCreate = false;

    // Takes the destruction token; deactivates the object when deActiveObjectOnCreate is set.
    void Initialize() override;
    // Activate, play the show clip and wait. A wait ended by the object's destruction ends the
    // task with a cancellation, and the rest of the step does not run.
    engine::Task<> Show() override;
    // Play the hide clip and wait, then deactivate (the object is not activated first).
    engine::Task<> Hide() override;

    // False from the start of a show or a hide until its wait has ended.
    bool IsAnimationEnded() const { return isAnimationEnded; }

protected:
    bool isAnimationEnded = true;
    // Ends when the object is destroyed; taken by Initialize (before that it never ends).
    engine::CancellationToken cancellationToken;

private:
    engine::Task<> Animate(bool show);
};
