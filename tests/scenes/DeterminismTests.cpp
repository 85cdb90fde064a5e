// The same scene, seed and pointer script give the same state, frame by frame: a hash of every
// component's object (name, active flag, transform) and of the whole store after each frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SceneContent.h"
#include "Scenes.h"
#include "ShowcaseScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/PointerScript.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;

namespace {

struct Hash {
    uint64_t h = 1469598103934665603ULL; // FNV-1a
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++)
            h = (h ^ b[i]) * 1099511628211ULL;
    }
    void Text(std::string_view s) { Bytes(s.data(), s.size()); }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
};

uint64_t StateHash(Runtime& rt) {
    Hash h;
    h.Value(rt.objectCount());
    for (Component* c : rt.components()) {
        if (!c) continue;
        const SceneObject& o = c->gameObject();
        h.Text(o.name());
        h.Text(c->TypeName());
        h.Value(o.activeInHierarchy());
        const Transform& t = o.transform();
        const Vector3 p = t.position(), s = t.lossyScale();
        const Quaternion q = t.rotation();
        for (float f : {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w})
            h.Value(f);
    }
    KeyValueStore& store = rt.store();
    for (const std::string& key : store.Keys()) {
        h.Text(key);
        h.Value(store.GetInt(key));
        h.Value(store.GetFloat(key));
        h.Text(store.GetString(key));
    }
    return h.h;
}

// Taps spread over the screen and over time, so buttons, the board and empty space are all hit.
const char* kScript = R"(at 0.5 tap 270 480
at 0.9 tap 100 200
at 1.3 tap 270 120
at 1.6 down 400 700
at 1.8 up 410 690
at 2.2 tap 270 800
at 2.6 tap 60 900
at 3.0 tap 480 80
)";

std::vector<uint64_t> RunScene(int scene, uint64_t seed, int frames) {
    RuntimeOptions options;
    options.seed = seed;
    Runtime rt(std::move(options));
    RegisterScenes(rt);
    scenes::RegisterShowcaseScene(rt);
    rt.LoadSceneNow(scene);
    PlayPointerScript(ParsePointerScript(kScript));
    std::vector<uint64_t> hashes;
    for (int i = 0; i < frames; i++) {
        rt.Step();
        hashes.push_back(StateHash(rt));
    }
    return hashes;
}

} // namespace

TEST(Determinism, TheSameSceneSeedAndScriptGiveTheSameStateEveryFrame) {
    CaptureLog log;
    struct Case {
        int scene;
        bool moves; // the game scene has no board yet and stands still
    };
    for (Case c : {Case{scenes::kBootScene, true}, Case{scenes::kGameScene, false},
                   Case{scenes::kShowcaseScene, true}}) {
        const int scene = c.scene;
        SCOPED_TRACE(scene);
        const auto first = RunScene(scene, 7, 240);
        const auto second = RunScene(scene, 7, 240);
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); i++)
            ASSERT_EQ(first[i], second[i]) << "the runs part at frame " << i + 1;
        // The hash sees the state move: the scene is not standing still.
        if (c.moves) {
            EXPECT_NE(first.front(), first.back());
        }
    }
}
