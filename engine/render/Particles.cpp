#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

// Particle i of n on a golden-angle spiral over the unit sphere: an even spread without a random source.
Vector3 SpreadDirection(int i, int n) {
    const float golden = kPi * (3.0f - std::sqrt(5.0f));
    const float y = n > 1 ? 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n) : 0.0f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const float a = golden * static_cast<float>(i);
    return {r * std::cos(a), y, r * std::sin(a)};
}

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return Registry<ParticleSystem>::All();
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    burstLive_ = true;
    stepped_ = false;
    time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    // A burst that no frame has stepped yet has not come out, so there is nothing in flight to
    // remove: a clear and a play right after the system started (an effect cleared on play as it
    // is switched on) still show the burst.
    if (playing_ && !stepped_) return;
    burstLive_ = false;
}

int ParticleSystem::particleCount() const {
    return burstLive_ && time_ < startLifetime ? std::max(burstCount, 0) : 0;
}

bool ParticleSystem::isPlaying() const {
    return playing_;
}

bool ParticleSystem::IsAlive() const {
    return playing_ || particleCount() > 0;
}

bool ParticleSystem::isVisible() const {
    return isActiveAndEnabled();
}

size_t ParticleSystem::GetParticles(std::span<ParticleView> out) const {
    const int n = particleCount();
    const size_t count = std::min(out.size(), static_cast<size_t>(n));
    if (count == 0) return 0;
    const Vector3 origin = transform().position();
    const float fade = startLifetime > 0 ? 1.0f - time_ / startLifetime : 0.0f;
    Color c = startColor;
    c.a *= std::clamp(fade, 0.0f, 1.0f);
    for (size_t i = 0; i < count; i++)
        out[i] = {origin + SpreadDirection(static_cast<int>(i), n) * (startSpeed * time_), c, startSize};
    return count;
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    playing_ = false; // a re-activated effect starts afresh
    Play();
}

void ParticleSystem::Update() {
    if (!playing_ && !burstLive_) return;
    stepped_ = true;
    time_ += Time::deltaTime();
    if (time_ >= startLifetime) burstLive_ = false;
    if (playing_ && time_ >= duration && !burstLive_) playing_ = false;
}

} // namespace engine
