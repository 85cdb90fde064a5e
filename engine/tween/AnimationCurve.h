#pragma once
// A curve of keys (time, value, in/out tangents) evaluated by cubic Hermite interpolation; sampled
// per frame by game code, and usable as a tween's ease (progress 0..1 to fraction 0..1).
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key; an infinite tangent holds the value (a step)
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Straight line through two keys.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: a smooth start and stop.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Keeps the keys ordered by time; returns the new key's index.
    int AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // Before the first key the first value, after the last key the last value; no keys gives 0.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
