/*
 * Plays a particle effect on enabling and uses a named timer to end the copy's life after
 * `duration` seconds.
 */
#include "Assets/Kelo Pool/Scripts/Objects/ParticlePoolObject.h"

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"

ParticlePoolObject::ParticlePoolObject() {
    // Invoke and CancelInvoke refer to this name, so the three strings must stay equal.
    BindInvokable("Disable", [this] { Disable(); });
}

void ParticlePoolObject::OnEnable() {
    if (engine::ParticleSystem* effect = particleItem.Get()) {
        if (clearOnPlay) effect->Clear();
        effect->Play();
    }
    Invoke("Disable", duration);
}

void ParticlePoolObject::OnDisable() {
    // A copy deactivated early must not be ended by the timer of its previous run.
    CancelInvoke("Disable");
}

void ParticlePoolObject::Disable() {
    if (stopWhenDisabling)
        if (engine::ParticleSystem* effect = particleItem.Get()) effect->Stop();
    // Deactivating runs OnDisable, which cancels a pending timer.
    gameObject().SetActive(false);
    PoolManagerExtensions::ReturnToPool(&gameObject());
}

void ParticlePoolObject::OnValidate() {
    if (particleItem) return;
    particleItem = GetComponent<engine::ParticleSystem>();
    if (engine::ParticleSystem* effect = particleItem.Get()) duration = effect->duration;
}
