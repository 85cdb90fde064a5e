#pragma once
// A particle system reduced to what the game shows: one burst of `burstCount` particles at play,
// flying out from the object's world position in evenly spread directions at `startSpeed`, each
// living `startLifetime` seconds of game time and fading out. The drawer asks for the live
// particles each frame; nothing is stored per particle.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

struct ParticleView {
    Vector3 position{};
    Color color{};
    float size = 0;
};

class ParticleSystem : public Component {
    KELO_TYPE(ParticleSystem)
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Every particle system of the current runtime, oldest first (the drawer's list).
    static const std::vector<ParticleSystem*>& All();

    // Settings, as an editor sets them.
    Color startColor{1, 1, 1, 1};
    int burstCount = 20;
    float startLifetime = 1.0f; // seconds
    float startSpeed = 3.0f;    // world units per second
    float startSize = 0.2f;     // world units
    float duration = 1.0f;      // seconds of emission (the burst is at its start)
    bool playOnAwake = true;    // play each time the object becomes active

    // Starts a new burst (a playing system carries on untouched).
    void Play();
    // Ends emission; particles in flight live out their time.
    void Stop();
    // Removes the particles in flight (a burst comes out with the first frame step after Play, so
    // right after Play there are none yet).
    void Clear();
    // From Play until Stop, or until the duration is over and the last particle has died.
    bool isPlaying() const;
    // Playing, or particles still in flight.
    bool IsAlive() const;
    // Seconds since the last Play.
    float time() const { return time_; }
    int particleCount() const;
    // Fills `out` with the live particles (as many as fit) and returns how many it wrote.
    size_t GetParticles(std::span<ParticleView> out) const;
    // Visible to the drawer: enabled, on an active object that is not a template.
    bool isVisible() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool playing_ = false;
    bool burstLive_ = false;
    bool stepped_ = false; // a frame has stepped the burst since Play
    float time_ = 0;
    Registry<ParticleSystem> registry_{this};
};

} // namespace engine
