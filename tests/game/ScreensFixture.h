#pragma once
// The hand-built board of RuleBoardTest with what the screens talk to: a sound manager with a
// button click, the coin purse, and a game scene (build index 1) whose loads are counted. Loading
// it destroys every object of the test, so after a load only the counters may be read.
#include <memory>
#include <string>
#include <vector>

#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "RuleBoardFixture.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Managers/CoinManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace testing_support {

class ScreensTest : public RuleBoardTest {
protected:
    ScreensTest() { AddServices(); }

    // A fresh runtime with the board and the services (tables of cases that load call it per row).
    void Fresh() {
        SetUpBoard();
        loads = 0;
        AddServices();
    }
    void AddServices() {
        // The board's sound manager (a second one would destroy itself) gets the button click.
        SoundManager* sound = SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        sound->buttonClick = engine::AudioClip::Create("Click", 0.1f);
        coins = Make("Coins")->AddComponent<CoinManager>();
        rt->RegisterScene(1, "Game", [this] { loads++; });
    }

    // A fading screen of type T standing inactive in the scene, built the way the game scene
    // builds its panels.
    template <class T> T* Screen(const char* name, float fade = 0.35f) {
        rt->BeginBatch();
        engine::SceneObject* obj = Make(name);
        obj->SetActive(false);
        auto* transition = obj->AddComponent<KUITransition>();
        transition->fadeDuration = fade;
        T* screen = obj->AddComponent<T>();
        screen->transition = transition;
        rt->EndBatch();
        return screen;
    }
    // A button object under `parent`, as a panel's control.
    engine::SceneObject* Control(const char* name, engine::SceneObject* parent) {
        engine::SceneObject* obj = Make(name, &parent->transform());
        obj->AddComponent<engine::Button>();
        return obj;
    }

    static int Clicks() {
        int n = 0;
        for (const auto& e : engine::Audio::Recorded())
            if (e.clip == "Click" && e.kind != engine::AudioEvent::Kind::Stop) n++;
        return n;
    }
    static int Events(const std::string& name) {
        int n = 0;
        for (const auto& call : engine::Analytics::Calls())
            if (call.kind == engine::AnalyticsCall::Kind::CustomEvent && call.name == name) n++;
        return n;
    }
    static int EventsStartingWith(const std::string& prefix) {
        int n = 0;
        for (const auto& call : engine::Analytics::Calls())
            if (call.kind == engine::AnalyticsCall::Kind::CustomEvent && call.name.starts_with(prefix)) n++;
        return n;
    }
    static int Selections() { return engine::Haptics::Count(engine::HapticPreset::Selection); }
    static int Failures() { return engine::Haptics::Count(engine::HapticPreset::Failure); }

    CoinManager* coins = nullptr;
    int loads = 0;
};

} // namespace testing_support
