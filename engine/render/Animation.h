#pragma once
// Animation stand-ins. Clips carry a name and a length; the clip player and the trigger-driven
// animator keep what they were asked and which clip runs for how long, so tests and the drawer can
// read it. They move nothing themselves.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {

class AnimationClip : public Object {
    KELO_TYPE(AnimationClip)
public:
    explicit AnimationClip(std::string name = "Clip", float length = 1.0f, bool loop = false)
        : name_(std::move(name)), length_(length), loop_(loop) {}
    const std::string& name() const { return name_; }
    // Seconds.
    float length() const { return length_; }
    bool loop() const { return loop_; }

private:
    std::string name_;
    float length_;
    bool loop_;
};
using AnimationClipPtr = std::shared_ptr<AnimationClip>;

// Plays one clip at a time by name.
class Animation : public Component {
    KELO_TYPE(Animation)
public:
    // The default clip, played by Play(); it is also added to the clip list.
    const AnimationClipPtr& clip() const { return clip_; }
    void SetClip(AnimationClipPtr clip);
    void AddClip(AnimationClipPtr clip);
    AnimationClip* GetClip(std::string_view name) const;

    // Starts the clip from its beginning; false (and nothing plays) when there is no such clip.
    bool Play();
    bool Play(std::string_view clipName);
    void Stop();
    // A clip runs: less than its length has passed since it started (a looping clip runs on).
    bool isPlaying() const;
    bool IsPlaying(std::string_view clipName) const;
    const AnimationClipPtr& playingClip() const { return playing_; }
    // Seconds of game time since the running clip started.
    float time() const { return time_; }
    // Every clip name that Play started, in order.
    const std::vector<std::string>& played() const { return played_; }

protected:
    void Update() override;

private:
    AnimationClipPtr clip_;
    std::vector<AnimationClipPtr> clips_;
    AnimationClipPtr playing_;
    float time_ = 0;
    std::vector<std::string> played_;
};

// A state machine reduced to its triggers: each trigger may lead to a state (a clip).
class Animator : public Component {
    KELO_TYPE(Animator)
public:
    struct TriggerRecord {
        std::string name;
        // Whether the animator ran (enabled, on an active object) and so took the trigger.
        bool taken;
        int frame;
    };

    // The state that the trigger leads to; triggers without one are only recorded.
    void AddTransition(std::string trigger, AnimationClipPtr state);

    // Records the trigger; a running animator moves to the trigger's state at once. A trigger
    // set while the animator does not run is dropped, as its state machine is not running.
    void SetTrigger(std::string_view name);
    // The triggers set lately, in order: at least the last kKeptTriggers (a pooled leaf is triggered
    // all run long, so older ones are dropped; the counts keep every one).
    static constexpr size_t kKeptTriggers = 32;
    const PoolVector<TriggerRecord>& triggers() const { return triggers_; }
    // The last trigger that was taken ("" before any).
    const std::string& lastTrigger() const;
    int TriggerCount(std::string_view name) const;

    // The state entered last (nullptr before any) and the seconds of game time spent in it.
    const AnimationClipPtr& state() const { return state_; }
    float stateTime() const { return stateTime_; }
    // Progress through the state's clip, 0 to 1 (a looping clip wraps).
    float normalizedTime() const;

protected:
    void Update() override;

private:
    std::vector<std::pair<std::string, AnimationClipPtr>> transitions_;
    PoolVector<TriggerRecord> triggers_; // from the block pool: pieces made in play are triggered at once
    std::vector<std::pair<std::string, int>> dropped_; // triggers no longer kept, by name
    AnimationClipPtr state_;
    float stateTime_ = 0;
    std::string lastTaken_;
};

} // namespace engine
