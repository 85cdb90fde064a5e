/*
 * Drives a pointing hand through a chain of routines. Each Play moves the hand to its target,
 * stops whatever was running and starts a fade, and the end of that fade launches an endless
 * gesture loop. The loops yield on smaller routines for scaling, moving and waiting, so one step
 * finishes before the next begins. Stop drops the whole chain and leaves only a fade out running.
 */
#include "Assets/Tutorial Finger/Scripts/TutorialFinger.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace {

// Sums of frame times fall a rounding error short of a round length (12 frames of 1/60 s for
// 0.2 s); this much counts as reached, as in the engine's own waits.
constexpr double kClockSlack = 1e-9;

// Real time does not depend on the time scale, so a gesture already running goes on while the game
// is paused.
double RealNow() {
    return engine::Runtime::Current().time().realtimeSinceStartup;
}

// A late frame can pass the end: 0.25 s into a 0.2 s step gives 1.25, cut to 1, so nothing
// overshoots.
float Clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// A target destroyed while the gesture runs ends it, with a warning.
bool TargetsLive(std::initializer_list<const engine::Ref<engine::SceneObject>*> targets) {
    for (const auto* t : targets)
        if (!*t) {
            engine::Log::Warning("TutorialFinger: a target is gone; the gesture stops.");
            return false;
        }
    return true;
}

void SetShown(const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.Get()) i->SetEnabled(on);
}

} // namespace

void TutorialFinger::Awake() {
    if (!cam) cam = engine::Camera::main();
    if (!canvasGroup) {
        engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
        canvasGroup = group ? group : gameObject().AddComponent<engine::CanvasGroup>();
    }
    // Only x is read, as the hand is taken to be scaled evenly. At creation scale 2 with downScale
    // 0.9, the pressed size is 1.8 and the released size 2.
    const float size = transform().localScale().x;
    _downScale = size * downScale;
    _upScale = size;
    // Saved before any Play can overwrite lerpSpeed, so a speed given for one gesture does not
    // carry over to the plain overloads.
    _cachedLerpSpeed = lerpSpeed;
    SetShown(normalFinger, true);
    SetShown(clickFinger, false);
}

void TutorialFinger::Play(engine::Transform* start, engine::Transform* end) {
    Play(start, end, _cachedLerpSpeed);
}

void TutorialFinger::Play(engine::Transform* start, engine::Transform* end, float speed) {
    if (!start || !end) {
        engine::Log::Error("TutorialFinger: Play needs a start and an end.");
        return;
    }
    lerpSpeed = speed;
    // The callback and the loop outlive this call, so they hold references that can be tested for
    // a destroyed target, not the raw pointers.
    engine::Ref<engine::SceneObject> from(&start->gameObject());
    engine::Ref<engine::SceneObject> to(&end->gameObject());
    // Must come before Open: PlaceAt stops all routines on this component and would end the new
    // fade as well.
    PlaceAt(from, 0);
    Open(true, [this, from, to] { StartCoroutine(Lerp(from, to)); });
}

void TutorialFinger::Play(engine::Transform* start) {
    if (!start) {
        engine::Log::Error("TutorialFinger: Play needs a target.");
        return;
    }
    lerpSpeed = _cachedLerpSpeed;
    engine::Ref<engine::SceneObject> target(&start->gameObject());
    PlaceAt(target, 1);
    Open(true, [this, target] { StartCoroutine(Click(target)); });
}

void TutorialFinger::Stop() {
    // Stopping first also discards a fade in that has not finished, together with the callback
    // that would have started its gesture.
    StopAllCoroutines();
    Open(false, nullptr);
}

// Dereferences the target unchecked, so callers must pass a live one; both gesture overloads test
// for null first.
void TutorialFinger::PlaceAt(engine::Ref<engine::SceneObject> start, int loopIndex) {
    _index = loopIndex;
    transform().SetPosition(GetPosition(*start));
    StopAllCoroutines();
}

bool TutorialFinger::IsUIElement(const engine::SceneObject& target) const {
    return target.GetComponent<engine::RectTransform>() != nullptr;
}

engine::Vector3 TutorialFinger::GetPosition(const engine::SceneObject& target) const {
    const engine::Vector3 world = target.transform().position();
    // On an overlay canvas an element's world position is already in screen pixels; only scene
    // objects need projecting.
    if (IsUIElement(target)) return world;
    const engine::Camera* view = cam.Get();
    if (!view) view = engine::Camera::main();
    if (!view) {
        engine::Log::Error("TutorialFinger: no camera to see " + target.name() + " through.");
        return world;
    }
    return view->WorldToScreenPoint(world);
}

void TutorialFinger::Open(bool open, std::function<void()> onEnd) {
    StartCoroutine(DoFade(open ? 1.0f : 0.0f, doFadeDuration, std::move(onEnd)));
}

// Starts from the current alpha, so reversing a half-done fade does not jump: from 0.5 to 0 over
// 0.1 s, the alpha at 0.05 s is 0.25. If the group is missing or destroyed, the routine ends
// without calling onEnd, and no gesture follows.
engine::Routine TutorialFinger::DoFade(float targetAlpha, float duration, std::function<void()> onEnd) {
    const engine::Ref<engine::CanvasGroup> group = canvasGroup;
    if (!group) co_return;
    const float from = group->alpha();
    // Scaled frame time: with the time scale at 0 the fade holds, and so does what follows it.
    double elapsed = 0;
    while (elapsed < duration) {
        group->SetAlpha(from + Clamp01(elapsed / duration) * (targetAlpha - from));
        elapsed += engine::Time::deltaTime();
        co_yield nullptr;
        if (!group) co_return;
    }
    // The loop's last write falls short of the target, so the exact value is set here; a duration
    // of 0 comes straight to this line.
    group->SetAlpha(targetAlpha);
    if (onEnd) onEnd();
}

// With the default times a pass takes about 1 s plus the move: press, pause, move, pause, release,
// pause, at 0.2 s for each step but the move.
engine::Routine TutorialFinger::Lerp(engine::Ref<engine::SceneObject> start,
                                     engine::Ref<engine::SceneObject> end) {
    while (true) {
        if (!TargetsLive({&start, &end})) co_return;
        transform().SetPosition(GetPosition(*start));
        // A gesture cut off during its press leaves the hand small; this restores the released
        // size before the next press.
        SetUniformScale(_upScale);
        co_yield FingerDown(nullptr);
        co_yield WaitForRealSeconds(waitDelay);
        // Read now, so a target that moves is followed from one pass to the next.
        if (!TargetsLive({&end})) co_return;
        co_yield Lerper(GetPosition(*end), nullptr);
        co_yield WaitForRealSeconds(waitDelay);
        co_yield FingerUp(nullptr);
        co_yield WaitForRealSeconds(waitDelay);
    }
}

engine::Routine TutorialFinger::Click(engine::Ref<engine::SceneObject> target) {
    while (true) {
        if (!TargetsLive({&target})) co_return;
        // The scale is left as it is, unlike the move loop.
        transform().SetPosition(GetPosition(*target));
        co_yield FingerDown(nullptr);
        co_yield WaitForRealSeconds(waitDelay);
        co_yield FingerUp(nullptr);
        co_yield WaitForRealSeconds(waitDelay);
    }
}

engine::Routine TutorialFinger::FingerDown(std::function<void()> onEnd) {
    return ScaleTo(_downScale, fingerDownTime, true, std::move(onEnd));
}

engine::Routine TutorialFinger::FingerUp(std::function<void()> onEnd) {
    return ScaleTo(_upScale, fingerUpTime, false, std::move(onEnd));
}

// A time of 0 skips the loop, so the division by it is never reached. The pictures change only
// once the final scale is set.
engine::Routine TutorialFinger::ScaleTo(float to, float seconds, bool pressed, std::function<void()> onEnd) {
    const engine::Vector3 from = transform().localScale();
    const engine::Vector3 target{to, to, to};
    const double t0 = RealNow();
    while (RealNow() < t0 + seconds - kClockSlack) {
        transform().SetLocalScale(engine::Vector3::Lerp(from, target, Clamp01((RealNow() - t0) / seconds)));
        co_yield engine::WaitForSecondsRealtime{0.001f};
    }
    transform().SetLocalScale(target);
    SetShown(clickFinger, pressed);
    SetShown(normalFinger, !pressed);
    if (onEnd) onEnd();
}

engine::Routine TutorialFinger::Lerper(engine::Vector3 target, std::function<void()> onEnd) {
    const double t0 = RealNow();
    const engine::Vector3 from = transform().position();
    // NaN fails the comparison and is raised too.
    const float speed = lerpSpeed > kMinLerpSpeed ? lerpSpeed : kMinLerpSpeed;
    // A distance of 900 at speed 450 takes 2 s; a distance of 0 gives 0 and skips the loop.
    const double duration = engine::Vector3::Distance(from, target) / speed;
    while (RealNow() < t0 + duration - kClockSlack) {
        transform().SetPosition(engine::Vector3::Lerp(from, target, Clamp01((RealNow() - t0) / duration)));
        co_yield engine::WaitForSecondsRealtime{0.001f};
    }
    transform().SetPosition(target);
    if (onEnd) onEnd();
}

// A time of 0 or less returns without yielding a frame.
engine::Routine TutorialFinger::WaitForRealSeconds(float time) {
    const double start = RealNow();
    while (RealNow() - start < time - kClockSlack)
        co_yield nullptr;
}
