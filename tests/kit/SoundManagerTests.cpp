/*
 * Checks how a sound manager shares out audio players, gates sounds and music by settings and
 * volumes, and lives through scene loads. A test makes a manager, calls it directly or through its
 * static helpers, steps frames, then reads the recorded audio events and the manager's own state.
 * The record is static, so Manager() clears it after start-up and later counts begin at zero. Time
 * matters: a player returns to the idle queue when its clip's length has passed, at 60 frames a
 * second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Task.h"
#include "support/RuntimeFixture.h"

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioEvent;
using engine::AudioSource;
using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using testing_support::RuntimeTest;
using Kind = AudioEvent::Kind;

namespace {

const char* const kManagerMissing =
    "SoundManager is not found in scene. Please add KInstance typed object to scene.";

// Holds five clips whose lengths differ, so the order in which players come back differs from the
// order of play.
class SoundTest : public RuntimeTest {
protected:
    SoundTest()
        : tap(AudioClip::Create("tap", 0.5f)), leaf(AudioClip::Create("leaf", 0.3f)),
          done(AudioClip::Create("done", 0.4f)), music(AudioClip::Create("music", 8.0f)),
          click(AudioClip::Create("click", 0.05f)) {}

    // A manager as the game scene sets it up, started (its first frame ran).
    SoundManager* Manager(bool withClips = true) {
        auto* m = Make("SoundManager")->AddComponent<SoundManager>();
        if (withClips) {
            m->musicClip = music;
            m->buttonClick = click;
        }
        // The first frame runs the manager's start-up, which plays the music if it has a clip and
        // the setting is on. Clearing afterwards drops that Play event from later counts.
        Frames(1);
        engine::Audio::ClearRecorded();
        return m;
    }
    static int Sources(const SoundManager* m) {
        return static_cast<int>(m->gameObject().GetComponents<AudioSource>().size());
    }
    // Copies the recorded events of one kind in the order they were recorded.
    static std::vector<AudioEvent> Of(Kind kind) {
        std::vector<AudioEvent> out;
        for (const auto& e : engine::Audio::Recorded())
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    static std::vector<std::string> OneShotClips() {
        std::vector<std::string> out;
        for (const auto& e : Of(Kind::OneShot))
            out.push_back(e.clip);
        return out;
    }

    AudioClipPtr tap, leaf, done, music, click;
};

} // namespace

TEST_F(SoundTest, OverlappingSoundsGetTheirOwnPlayersWhichReturnInTheOrderTheirClipsEnd) {
    // Without a music clip there is no music player, so the three sources counted below are all
    // sound players.
    SoundManager* m = Manager(false);
    m->PlaySound(tap);  // 0.5 s
    m->PlaySound(leaf); // 0.3 s
    m->PlaySound(done); // 0.4 s
    EXPECT_EQ(Sources(m), 3);
    EXPECT_EQ(m->idleSourceCount(), 0);
    EXPECT_EQ(OneShotClips(), (std::vector<std::string>{"tap", "leaf", "done"}));
    // Components come back in the order they were added, which is the order of play: tap, leaf,
    // done.
    const auto all = m->gameObject().GetComponents<AudioSource>();
    AudioSource* leafPlayer = all[1];
    AudioSource* donePlayer = all[2];
    AudioSource* tapPlayer = all[0];

    Frames(17); // 0.283 s
    EXPECT_EQ(m->idleSourceCount(), 0);
    Frames(1); // 0.3 s
    ASSERT_EQ(m->idleSourceCount(), 1);
    // 0.3 + 0.25 = 0.55 s is past the ends of done at 0.4 s and tap at 0.5 s.
    rt->StepSeconds(0.25);
    ASSERT_EQ(m->idleSourceCount(), 3);
    std::vector<AudioSource*> order;
    for (const auto& s : m->idleSources())
        order.push_back(s.Get());
    EXPECT_EQ(order, (std::vector<AudioSource*>{leafPlayer, donePlayer, tapPlayer}));

    // A fourth sound reuses the player that came back first; no new player is made.
    m->PlaySound(click);
    EXPECT_EQ(Sources(m), 3);
    EXPECT_EQ(leafPlayer->clip(), click);
    // The idle list is a queue: taking leaf's player from the front leaves done's player there.
    EXPECT_EQ(m->idleSources().front().Get(), donePlayer);
}

TEST_F(SoundTest, SoundsAreGatedBySettingVolumesAndClip) {
    struct Row {
        const char* what;
        std::function<void(SoundManager*)> setUp;
        bool withClip;
    };
    const Row rows[] = {
        {"sound setting off", [](SoundManager*) { SaveController::SetSound(false); }, true},
        {"sound volume 0", [](SoundManager* m) { m->defaultSoundVolume = 0; }, true},
        {"sound volume below 0", [](SoundManager* m) { m->defaultSoundVolume = -1; }, true},
        {"listener volume 0", [](SoundManager*) { engine::AudioListener::SetVolume(0); }, true},
        {"no clip", [](SoundManager*) {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SoundManager* m = Make("Row")->AddComponent<SoundManager>();
        // No frame has run yet: a manager must be able to play before its start-up.
        engine::Audio::ClearRecorded();
        row.setUp(m);
        m->PlaySound(row.withClip ? tap : nullptr);
        EXPECT_EQ(Sources(m), 0); // no player taken
        EXPECT_TRUE(engine::Audio::Recorded().empty());
        // Settings back on: the next call plays.
        SaveController::SetSound(true);
        // The gates are reset for every row, whichever one the row closed.
        engine::AudioListener::SetVolume(1);
        m->defaultSoundVolume = 1;
        m->PlaySound(tap);
        EXPECT_EQ(OneShotClips(), std::vector<std::string>{"tap"});
        EXPECT_EQ(Sources(m), 1);
        // The manager must be gone before the next row adds one, as a second manager removes
        // itself as a duplicate.
        engine::Destroy(&m->gameObject());
        Frames(1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SoundTest, TheHeardLevelIsTheSquareOfVolumeTimesDefaultVolume) {
    SoundManager* m = Manager();
    m->defaultSoundVolume = 0.8f;
    engine::AudioListener::SetVolume(0.5f);
    m->PlaySound(tap, 0.5f);
    const auto shots = Of(Kind::OneShot);
    ASSERT_EQ(shots.size(), 1u);
    // Source volume 0.4 and a one-shot scale of 0.4 on top of it.
    EXPECT_FLOAT_EQ(m->gameObject().GetComponents<AudioSource>().back()->volume(), 0.4f);
    // The recorded level also includes the listener's 0.5: 0.4 * 0.4 * 0.5 = 0.08.
    EXPECT_NEAR(shots[0].volume, 0.4f * 0.4f * 0.5f, 1e-6);
    EXPECT_FALSE(shots[0].loop);
}

TEST_F(SoundTest, PitchIsExactlyOneUnlessARandomPercentIsGiven) {
    SoundManager* m = Manager();
    // A negative percent counts as none.
    for (int percent : {0, -5}) {
        SCOPED_TRACE(percent);
        engine::Audio::ClearRecorded();
        m->PlaySound(tap, 1, percent);
        ASSERT_EQ(Of(Kind::OneShot).size(), 1u);
        EXPECT_EQ(Of(Kind::OneShot)[0].pitch, 1.0f);
    }
    std::set<float> seen;
    engine::Audio::ClearRecorded();
    // 10 percent allows 0.9 to 1.1. More than 10 different values in 50 plays show that the pitch
    // is drawn anew and not once per manager.
    for (int i = 0; i < 50; i++)
        m->PlaySound(click, 1, 10);
    for (const auto& e : Of(Kind::OneShot)) {
        EXPECT_GE(e.pitch, 0.9f);
        EXPECT_LE(e.pitch, 1.1f);
        seen.insert(e.pitch);
    }
    EXPECT_GT(seen.size(), 10u);

    // A player that played at a random pitch plays the next sound at 1 again.
    rt->StepSeconds(0.1);
    // After 0.1 s the clicks of 0.05 s have ended but the two taps of 0.5 s have not, so the
    // player at the front is one that played at a random pitch.
    ASSERT_GT(m->idleSourceCount(), 0);
    AudioSource* reused = m->idleSources().front().Get();
    m->PlaySound(tap);
    EXPECT_EQ(reused->pitch(), 1.0f);
}

TEST_F(SoundTest, MusicStartsWithTheFirstManagerByTheStoredSetting) {
    // On: the track loops at the music volume.
    SoundManager* on = Make("SoundManager")->AddComponent<SoundManager>();
    // Manager() is not used, since it would clear the Play event counted below.
    on->musicClip = music;
    on->defaultMusicVolume = 0.7f;
    Frames(1);
    ASSERT_NE(on->musicSource(), nullptr);
    EXPECT_TRUE(on->musicSource()->isPlaying());
    EXPECT_TRUE(on->musicSource()->loop());
    EXPECT_FLOAT_EQ(on->musicSource()->volume(), 0.7f);
    EXPECT_EQ(on->musicSource()->clip(), music);
    const auto plays = Of(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "music");
    EXPECT_TRUE(plays[0].loop);
}

TEST_F(SoundTest, MusicOffAtStartStaysOffUntilTheSettingsSignalArrives) {
    // Stored before the manager is made, because start-up reads it. The music player is still
    // created, silent at volume 0.
    SaveController::SetMusic(false);
    SoundManager* m = Manager();
    ASSERT_NE(m->musicSource(), nullptr);
    EXPECT_FALSE(m->musicSource()->isPlaying());
    EXPECT_EQ(m->musicSource()->volume(), 0.0f);

    // Storing the setting alone changes nothing, even after 10 frames; the manager acts on the
    // signal.
    SaveController::SetMusic(true);
    Frames(10);
    EXPECT_FALSE(m->musicSource()->isPlaying());
    EXPECT_TRUE(Of(Kind::Play).empty());

    EXPECT_EQ(KSignalBus::GetListenerCount(OnSettingsChangedSignal::kTypeName), 1);
    KSignalBus::Fire(OnSettingsChangedSignal{});
    EXPECT_TRUE(m->musicSource()->isPlaying());
    EXPECT_EQ(m->musicSource()->volume(), 1.0f);

    // Destruction must take the manager off the static bus, or a later signal would call a freed
    // object.
    engine::Destroy(&m->gameObject());
    Frames(1);
    EXPECT_EQ(KSignalBus::GetListenerCount(OnSettingsChangedSignal::kTypeName), 0);
}

TEST_F(SoundTest, PlayMusicWithoutAClipRestartsOrSilencesTheCurrentTrack) {
    SoundManager* m = Manager();
    // One second into the 8 s track, so the music is still running when it is restarted. Manager()
    // cleared the start-up Play, so the one event counted is the restart.
    rt->StepSeconds(1);
    m->PlayMusic(nullptr);
    EXPECT_EQ(Of(Kind::Play).size(), 1u); // from the start again
    EXPECT_TRUE(m->musicSource()->isPlaying());

    struct Row {
        const char* what;
        std::function<void()> off;
    };
    const Row rows[] = {
        {"music setting off", [] { SaveController::SetMusic(false); }},
        {"music volume 0", [m] { m->defaultMusicVolume = 0; }},
        {"listener volume 0", [] { engine::AudioListener::SetVolume(0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from playing music, so that the silence after off() is the row's own
        // doing.
        m->PlayMusic(nullptr);
        ASSERT_TRUE(m->musicSource()->isPlaying());
        row.off();
        m->PlayMusic(nullptr);
        EXPECT_FALSE(m->musicSource()->isPlaying());
        EXPECT_EQ(m->musicSource()->volume(), 0.0f);
        SaveController::SetMusic(true);
        m->defaultMusicVolume = 1;
        engine::AudioListener::SetVolume(1);
    }

    // A given clip becomes the track; with neither clip there is nothing to do.
    AudioClipPtr other = AudioClip::Create("other", 2);
    // Volume 0.5 times the default volume, reset to 1 above, gives 0.5.
    m->PlayMusic(other, 0.5f);
    EXPECT_EQ(m->musicClip, other);
    EXPECT_EQ(m->musicSource()->clip(), other);
    EXPECT_FLOAT_EQ(m->musicSource()->volume(), 0.5f);
    SoundManager* bare = Make("Bare")->AddComponent<SoundManager>(); // a duplicate, gone at the frame's end
    // Neither the argument nor musicClip holds a clip, so not even a music player is made.
    bare->PlayMusic(nullptr);
    EXPECT_EQ(bare->musicSource(), nullptr);
}

TEST_F(SoundTest, PlaySoundMakesAClipLessManagerWhenThereIsNone) {
    log.ExpectError("SoundManager is not found in scene.");
    SoundManagerExtensions::PlaySound(tap);
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{kManagerMissing});
    SoundManager* made = MonoSingleton<SoundManager>::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "SoundManager");
    EXPECT_EQ(made->gameObject().scene(), engine::kPersistentScene);
    // Made by code and not by the scene, the manager has no clips set, yet it plays the sound that
    // called for it.
    EXPECT_EQ(made->buttonClick, nullptr);
    EXPECT_EQ(made->musicClip, nullptr);
    EXPECT_EQ(OneShotClips(), std::vector<std::string>{"tap"});

    // Its click and music stay silent; the next sound goes to the same manager without a line.
    Frames(1);
    SoundManagerExtensions::PlayButtonClickedSound(nullptr);
    SoundManagerExtensions::PlaySound(leaf);
    EXPECT_EQ(OneShotClips(), (std::vector<std::string>{"tap", "leaf"}));
    EXPECT_EQ(made->musicSource(), nullptr);
    // Still one line: the second call found the manager made by the first.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(rt->FindObjectsOfType<SoundManager>(true).size(), 1u);
}

TEST_F(SoundTest, TheButtonClickNeverMakesAManager) {
    log.ExpectError("SoundManager is not found in scene.");
    // Unlike PlaySound, a click with no manager is logged and dropped.
    SoundManagerExtensions::PlayButtonClickedSound(nullptr);
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{kManagerMissing});
    EXPECT_TRUE(rt->FindObjectsOfType<SoundManager>(true).empty());
    EXPECT_TRUE(engine::Audio::Recorded().empty());

    SoundManager* m = Manager();
    SoundManagerExtensions::PlayButtonClickedSound(&m->transform());
    EXPECT_EQ(OneShotClips(), std::vector<std::string>{"click"});
}

TEST_F(SoundTest, AManagerDestroyedDuringASoundEndsTheWait) {
    SoundManager* m = Manager();
    // Taken after start-up, so the difference is the sound waits alone, one pending task for each
    // playing sound.
    const size_t before = rt->tasks().pending();
    m->PlaySound(tap);
    m->PlaySound(leaf);
    EXPECT_EQ(rt->tasks().pending(), before + 2);
    engine::Destroy(&m->gameObject());
    Frames(2);
    EXPECT_EQ(rt->tasks().pending(), before);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

namespace {

// The game scene's set-up: a sound manager with its music, and something else that dies with the scene.
struct SoundReloadTest : SoundTest {
    // Registers scene 1 with a builder that runs again at each load, then loads it and runs one
    // frame so the manager starts. With nested set the manager sits under another object, which
    // keeps it out of the persistent scene.
    void Scene(bool nested) {
        AudioClipPtr track = music;
        rt->RegisterScene(1, "Game", [track, nested] {
            SceneObject* parent = nested ? engine::CreateObject("Audio") : nullptr;
            auto* m = engine::CreateObject("SoundManager", parent ? &parent->transform() : nullptr)
                          ->AddComponent<SoundManager>();
            m->musicClip = track;
        });
        rt->LoadSceneNow(1);
        Frames(1);
    }
};

} // namespace

TEST_F(SoundReloadTest, ATopLevelManagerOutlivesReloadsAndTheMusicGoesOn) {
    Scene(false);
    // A Ref turns false once its object is destroyed, so it can be tested after the reloads.
    Ref<SoundManager> first(MonoSingleton<SoundManager>::Instance());
    ASSERT_TRUE(first);
    ASSERT_EQ(Of(Kind::Play).size(), 1u);
    Ref<AudioSource> track(first->musicSource());
    const size_t stops = Of(Kind::Stop).size(); // the new music player is made stopped

    for (int reload = 0; reload < 2; reload++) {
        rt->LoadScene(1);
        // Each load builds another manager, which has removed itself by the end of these frames.
        Frames(3);
    }
    EXPECT_TRUE(first);
    EXPECT_EQ(MonoSingleton<SoundManager>::Instance(), first.Get());
    EXPECT_EQ(rt->FindObjectsOfType<SoundManager>(true).size(), 1u);
    ASSERT_TRUE(track);
    EXPECT_TRUE(track->isPlaying());
    EXPECT_EQ(Of(Kind::Play).size(), 1u); // never restarted
    EXPECT_EQ(Of(Kind::Stop).size(), stops);
    // The one source is the music player; the copies added none to the surviving manager.
    EXPECT_EQ(Sources(first.Get()), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SoundReloadTest, AManagerUnderAnotherObjectIsReplacedByTheNextLoadsManager) {
    Scene(true);
    Ref<SoundManager> first(MonoSingleton<SoundManager>::Instance());
    ASSERT_TRUE(first);
    EXPECT_NE(first->gameObject().scene(), engine::kPersistentScene);

    // The nested manager dies with its scene, so the one built by this load has no older one in
    // its way and becomes the instance.
    rt->LoadScene(1);
    Frames(2);
    EXPECT_FALSE(first);
    SoundManager* second = MonoSingleton<SoundManager>::Instance();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->musicSource(), nullptr);
    EXPECT_TRUE(second->musicSource()->isPlaying());
    EXPECT_EQ(Of(Kind::Play).size(), 2u); // the new manager started its music
}
