#include "Scripts/General/SoundManager.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Cancellation.h"

void SoundManager::Awake() {
    MonoSingleton<SoundManager>::Awake();
    // A duplicate's object is already on its way out.
    if (_instance.Get() != this) return;
    // Only a top-level manager survives loads; one placed under another object is replaced by the
    // next load's manager.
    if (!transform().parent()) engine::DontDestroyOnLoad(&gameObject());
    // Room for the players of sounds that overlap in play, so that handing one back never grows the
    // idle list in a frame.
    constexpr size_t kIdleRoom = 32;
    _audioSources.reserve(kIdleRoom);
}

void SoundManager::Start() {
    if (musicClip) PlayMusic(musicClip, 1);
    KSignalBus::AddListener<OnSettingsChangedSignal>(this, &SoundManager::MusicSignalReceiver);
}

void SoundManager::OnDestroy() {
    KSignalBus::RemoveListener<OnSettingsChangedSignal>(this, &SoundManager::MusicSignalReceiver);
}

void SoundManager::MusicSignalReceiver(const OnSettingsChangedSignal&) {
    PlayMusic(musicClip, 1);
}

void SoundManager::PlayMusic(engine::AudioClipPtr clip, float volume) {
    if (!musicClip && !clip) return;
    // Stored before the settings are checked, so a clip given while music is off is the one that
    // starts when a later settings signal finds music on.
    if (clip) musicClip = std::move(clip);
    engine::AudioSource* source = _musicSource.Get();
    if (!source) {
        source = gameObject().AddComponent<engine::AudioSource>();
        _musicSource = source;
        source->SetClip(musicClip);
        source->SetLoop(true);
        source->SetVolume(0);
        source->Stop();
    }
    if (defaultMusicVolume <= 0 || engine::AudioListener::volume() <= 0 || !SaveController::Music()) {
        source->SetVolume(0);
        source->Stop();
        return;
    }
    source->SetClip(musicClip);
    source->SetVolume(defaultMusicVolume * volume);
    source->Play();
}

void SoundManager::PlaySound(engine::AudioClipPtr clip, float volume, int pitchRandomPercent) {
    if (!clip || defaultSoundVolume <= 0 || engine::AudioListener::volume() <= 0 || !SaveController::Sound())
        return;

    engine::AudioSource* source = nullptr;
    while (!source && !_audioSources.empty()) {
        source = _audioSources.front().Get();
        _audioSources.erase(_audioSources.begin());
    }
    if (!source) source = gameObject().AddComponent<engine::AudioSource>();

    const float scale = volume * defaultSoundVolume;
    source->SetClip(clip);
    source->SetLoop(false);
    source->SetVolume(scale);
    float pitch = 1;
    if (pitchRandomPercent > 0) {
        const float range = static_cast<float>(pitchRandomPercent) / 100.0f;
        pitch *= 1 + engine::Random::Range(-range, range);
    }
    source->SetPitch(pitch);
    // The scale applies on top of the source volume set above, so what is heard is scale squared.
    source->PlayOneShot(clip, scale);

    ReturnWhenDone(engine::Ref<SoundManager>(this), engine::Ref<engine::AudioSource>(source),
                   clip->lengthSeconds(), engine::GetCancellationTokenOnDestroy(*this))
        .Forget();
}

engine::Task<> SoundManager::ReturnWhenDone(engine::Ref<SoundManager> manager,
                                            engine::Ref<engine::AudioSource> source, double seconds,
                                            engine::CancellationToken token) {
    co_await engine::Tasks::DelaySeconds(static_cast<float>(seconds), token);
    if (SoundManager* m = manager.Get())
        if (source) m->_audioSources.push_back(source);
}
