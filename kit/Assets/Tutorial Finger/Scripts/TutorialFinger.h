#pragma once
// A pointer hand on a screen-space overlay canvas: it fades in, then shows a gesture over and over
// (press, move, release; or press and release in place) until it is played again, stopped or
// switched off. Targets are interface elements or scene objects (seen through `cam`). The gesture
// runs on real time, the fade on scaled frame time, each as a routine on this component.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

class TutorialFinger : public engine::Component {
    KELO_TYPE(TutorialFinger)
public:
    // The slowest move, in position units per second: a speed of 0 or less (or not a number) is
    // raised to it, so a move always ends and never divides by zero.
    static constexpr float kMinLerpSpeed = 0.01f;

    // Set in the scene. Unset `cam` and `canvasGroup` are filled at creation (the main camera; the
    // object's own canvas group, added when missing).
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Image> normalFinger;
    engine::Ref<engine::Image> clickFinger;
    // Seconds of real time: the pause after each step, the press, the release.
    float waitDelay = 0.2f;
    float fingerDownTime = 0.2f;
    float fingerUpTime = 0.2f;
    // Position units per second (screen pixels on an overlay canvas).
    float lerpSpeed = 450;
    // Seconds of scaled time for the fade in and out.
    float doFadeDuration = 0.1f;
    // Pressed size relative to the size at creation.
    float downScale = 0.9f;

    // The move loop from `start` to `end`, at the speed set at creation.
    void Play(engine::Transform* start, engine::Transform* end);
    // The same at `speed`, kept until the next Play(start, end).
    void Play(engine::Transform* start, engine::Transform* end, float speed);
    // The tap loop on `start`.
    void Play(engine::Transform* start);
    // Stops the gesture and fades out; the hand stays where it is.
    void Stop();

    // 0 while the move loop was last started, 1 for the tap loop.
    int index() const { return _index; }
    float pressedScale() const { return _downScale; }
    float releasedScale() const { return _upScale; }

protected:
    void Awake() override;

private:
    // An interface element's world position, else the camera's screen point of the target.
    engine::Vector3 GetPosition(const engine::SceneObject& target) const;
    bool IsUIElement(const engine::SceneObject& target) const;
    void PlaceAt(engine::Ref<engine::SceneObject> start, int loopIndex);
    void Open(bool open, std::function<void()> onEnd);
    void SetUniformScale(float scale) { transform().SetLocalScale({scale, scale, scale}); }

    engine::Routine DoFade(float targetAlpha, float duration, std::function<void()> onEnd);
    engine::Routine Lerp(engine::Ref<engine::SceneObject> start, engine::Ref<engine::SceneObject> end);
    engine::Routine Click(engine::Ref<engine::SceneObject> target);
    engine::Routine FingerDown(std::function<void()> onEnd);
    engine::Routine FingerUp(std::function<void()> onEnd);
    // The press and the release: scale to `to` over `seconds`, then swap the pictures.
    engine::Routine ScaleTo(float to, float seconds, bool pressed, std::function<void()> onEnd);
    engine::Routine Lerper(engine::Vector3 target, std::function<void()> onEnd);
    static engine::Routine WaitForRealSeconds(float time);

    int _index = 0;
    float _downScale = 0.85f;
    float _upScale = 1;
    float _cachedLerpSpeed = 450;
};
