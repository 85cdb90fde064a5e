/*
 * Runs show and hide through one coroutine, Animate, which clears the ended flag, plays the clip,
 * waits, and then sets the flag again.
 */
#include "Scripts/UI/Internal/ClipScreenBase.h"

void ClipScreenBase::Initialize() {
    cancellationToken = engine::GetCancellationTokenOnDestroy(*this);
    isAnimationEnded = true;
    if (deActiveObjectOnCreate) gameObject().SetActive(false);
}

engine::Task<> ClipScreenBase::Show() {
    return Animate(true);
}

engine::Task<> ClipScreenBase::Hide() {
    return Animate(false);
}

engine::Task<> ClipScreenBase::Animate(bool show) {
    // Taken before the wait, since afterwards `this` may be gone and only the handle can tell.
    const engine::Ref<ClipScreenBase> self(this);
    isAnimationEnded = false;
    if (show) gameObject().SetActive(true);
    if (engine::Animation* clips = animationComponent.Get()) {
        clips->SetClip(show ? showAnimation : hideAnimation);
        clips->Play();
        // Waits the set duration, whatever the clip's own length.
        co_await engine::Tasks::DelaySeconds(show ? showDuration : hideDuration, cancellationToken);
        // Before Initialize the token never ends; a destroyed screen stops here all the same.
        if (!self) throw engine::OperationCanceledException();
    }
    isAnimationEnded = true;
    if (!show && deActivateObjectWhenHide) gameObject().SetActive(false);
}
