/*
 * Keeps the clocks and records of two components that play clips. Animation picks a clip by name
 * and counts time from its start; Animator maps triggers to states and counts time since the last
 * one entered. Both advance by the frame's delta time in Update, and whether a clip has ended is
 * worked out from that time when asked.
 */
#include "engine/render/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

void Animation::SetClip(AnimationClipPtr clip) {
    // Passes a copy, as the pointer is still needed for the next line.
    AddClip(clip);
    clip_ = std::move(clip);
}

void Animation::AddClip(AnimationClipPtr clip) {
    if (!clip) return;
    // Duplicates are found by pointer, not name; of two clips sharing a name, lookups take the one
    // added first.
    if (std::find(clips_.begin(), clips_.end(), clip) == clips_.end()) clips_.push_back(std::move(clip));
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name() == name) return c.get();
    return nullptr;
}

bool Animation::Play() {
    if (!clip_) return false;
    playing_ = clip_;
    time_ = 0;
    played_.push_back(clip_->name());
    return true;
}

bool Animation::Play(std::string_view clipName) {
    for (const auto& c : clips_)
        if (c->name() == clipName) {
            playing_ = c;
            time_ = 0;
            played_.push_back(c->name());
            return true;
        }
    return false;
}

void Animation::Stop() {
    playing_.reset();
}

bool Animation::isPlaying() const {
    // A clip that ran out stays in playing_ until Stop or another Play, so the time test is what
    // tells that it ended.
    return playing_ && (playing_->loop() || time_ < playing_->length());
}

bool Animation::IsPlaying(std::string_view clipName) const {
    return isPlaying() && playing_->name() == clipName;
}

void Animation::Update() {
    if (playing_) time_ += Time::deltaTime();
}

void Animator::AddTransition(std::string trigger, AnimationClipPtr state) {
    for (auto& [name, clip] : transitions_)
        if (name == trigger) {
            // Replacing the clip keeps one entry per trigger name.
            clip = std::move(state);
            return;
        }
    transitions_.emplace_back(std::move(trigger), std::move(state));
}

void Animator::SetTrigger(std::string_view name) {
    const bool running = isActiveAndEnabled();
    // At 64 records the oldest 32 go and the new one makes 33, so the list stays between 32 and 64
    // after that.
    if (triggers_.size() >= 2 * kKeptTriggers) {
        // Drop the older half in place (counted by name first): the list keeps its room, so a long
        // run records without heap calls.
        const auto half = static_cast<std::ptrdiff_t>(kKeptTriggers);
        for (auto r = triggers_.begin(); r != triggers_.begin() + half; ++r) {
            auto count = std::find_if(dropped_.begin(), dropped_.end(),
                                      [&](const auto& c) { return c.first == r->name; });
            if (count == dropped_.end())
                dropped_.emplace_back(r->name, 1);
            else
                count->second++;
        }
        std::move(triggers_.begin() + half, triggers_.end(), triggers_.begin());
        triggers_.resize(kKeptTriggers);
    }
    triggers_.push_back({std::string(name), running, Time::frameCount()});
    // A trigger that was not taken is still recorded and counted, but leaves the state and
    // lastTrigger() alone.
    if (!running) return;
    lastTaken_.assign(name);
    for (const auto& [trigger, clip] : transitions_)
        if (trigger == name) {
            state_ = clip;
            stateTime_ = 0;
        }
}

const std::string& Animator::lastTrigger() const {
    return lastTaken_;
}

int Animator::TriggerCount(std::string_view name) const {
    // Kept records plus the tally of dropped ones give the full count.
    int n = static_cast<int>(std::count_if(triggers_.begin(), triggers_.end(),
                                           [&](const TriggerRecord& r) { return r.name == name; }));
    for (const auto& [trigger, count] : dropped_)
        if (trigger == name) n += count;
    return n;
}

float Animator::normalizedTime() const {
    // A state without length counts as finished, which also avoids dividing by zero.
    if (!state_ || state_->length() <= 0) return state_ ? 1.0f : 0.0f;
    const float t = stateTime_ / state_->length();
    // For a clip of 2 seconds after 5 seconds, a looping one gives 0.5 and any other 1.
    return state_->loop() ? t - std::floor(t) : std::min(t, 1.0f);
}

void Animator::Update() {
    if (state_) stateTime_ += Time::deltaTime();
}

} // namespace engine
